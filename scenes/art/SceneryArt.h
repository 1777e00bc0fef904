// Everything that is not a piece: backgrounds, the box and its walls, floors, lines, the merge
// effect, buttons, panels and the bomb icon. Internal to the art library.
#pragma once

#include "scenes/art/Art.h"

namespace mb::art {

/// Fills every field of the book except the pieces.
void DrawScenery(ArtBook& book);

} // namespace mb::art
