// The play screen's settings and pause page: its layout, in canvas units of the game canvas.
#pragma once

#include "platform/engine/Object.h"

class CS_PlayController;

/// Builds the hidden pause page under `canvas` (carrying a CS_Panel_Settings) with the version
/// line, the sound, music and vibration switches, the language list and the play controller's
/// continue, give-up and exit buttons; returns the page's object.
mb::engine::Object* BuildSettingsPage(mb::engine::Object* canvas, CS_PlayController* pc);

/// Draws the page's switch pictures now (any thread), so that building it does not.
void BakeSettingsArt();
