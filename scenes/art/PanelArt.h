// The play screen's skin toggle plates and sunset faces, the level charts, and the game-over
// banner and bars. Internal to the art library.
#pragma once

#include "scenes/art/Art.h"

namespace mb::art {

/// Fills the toggle's sunset sprites, the charts, the banner and the bars; the pieces must be
/// drawn first (the charts and the banner are made from them).
void DrawPanelArt(ArtBook& book);

} // namespace mb::art
