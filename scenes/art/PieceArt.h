// The pieces: one round animal per level for the default skin and one cat per level for the cat
// skin, each with its default and shocked face. Internal to the art library.
#pragma once

#include "scenes/art/Art.h"

namespace mb::art {

/// Draws one piece sprite (kPieceSize square).
SpritePtr DrawPiece(Skin skin, int level, Face face);

} // namespace mb::art
