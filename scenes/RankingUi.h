// The weekly ranking panel of the master user interface: a dimmed screen, the card with its
// title, the countdown, the scrollable list of ten rows, the player's own row and the close
// button. Hidden at start.
#pragma once

#include "platform/engine/Object.h"

class CS_Ranking_Panel;

/// Builds the panel under `canvas` (the master canvas, 1080 × 1920 reference). Builders only.
CS_Ranking_Panel* BuildRankingPanel(mb::engine::Object* canvas);
