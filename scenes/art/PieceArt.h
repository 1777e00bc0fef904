// The pieces: one round animal per level for the default skin and one cat per level for the cat
// skin, each with its default and shocked face. Internal to the art library.
#pragma once

#include "scenes/art/Art.h"

#include <string>

namespace mb::art {

/// The sprite name of one face ("piece_chick_default", "cat_..._shocked").
std::string PieceName(Skin skin, int level, Face face);

/// Draws one face, `size` pixels square. Pure, so any thread may draw any face.
render::RgbaImage DrawPieceImage(Skin skin, int level, Face face, int size = kPieceSize);

} // namespace mb::art
