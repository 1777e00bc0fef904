// The play screen's skin toggle plates and sunset faces, the level charts, and the game-over
// banner and bars. Internal to the art library.
#pragma once

#include "scenes/art/Art.h"

#include <memory>

namespace mb::art {

class PieceShelf;

/// Fills the toggle's sunset sprites, the charts, the banner and the bars; the charts and the
/// banner are made from the shelf's faces.
void DrawPanelArt(ArtBook& book, const std::shared_ptr<PieceShelf>& shelf);

} // namespace mb::art
