// The more-games popup of the master user interface and the play screen's button that opens it.
#pragma once

#include "scenes/art/Art.h"

namespace mb::engine { class Object; }
class CS_MoreGames;

/// Builds the hidden more-games popup on the master canvas: the cross-promoted game's tile
/// (`Click_Vellox`), the in-app review button (`Click_GooglePlayReview`) and a close button
/// (`Click_CloseMoreGames`). Returns the popup's object (`panel_MoreGamesPopup`).
mb::engine::Object* BuildMoreGamesPopup(mb::engine::Object* canvas);

/// Builds the play screen's more-games button (`go_Panel_MoreGames` holding `Click_MoreGames`)
/// on the play controls: between the bomb button and the skin toggle on a tall screen, beside
/// the skin toggle on a wide one (the level chart takes the middle there). Returns its object.
mb::engine::Object* BuildMoreGamesButton(mb::engine::Object* panelMain);

/// A white rounded pill (nine-sliced, 128 × 128 px with a 48 px border) that an image tints.
const mb::art::SpritePtr& PillSprite();

/// Draws the popup's and the button's pictures now (any thread), so that building them does not.
void BakeMoreGamesArt();
