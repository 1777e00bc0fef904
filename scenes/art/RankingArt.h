// The ranking panel's row backgrounds: gold, silver and bronze for the first three places and a
// plain one for the rest, nine-sliced so that one sprite fits any row width.
#pragma once

#include "scenes/art/Art.h"

#include <array>

namespace mb::art {

struct RankingSprites {
    /// [0] gold, [1] silver, [2] bronze, [3] plain; 160 × 96 px with a 40 px border.
    std::array<SpritePtr, 4> rowBackgrounds;
};

/// The shared ranking sprites, drawn on first use; main thread only for the first call.
const RankingSprites& RankingArt();

} // namespace mb::art
