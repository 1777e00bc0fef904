// The title screen's own pictures, drawn by our painter on first use: the plate behind the game's
// name, the start button's pill and the skin button's two faces (plain and festive).
#pragma once

#include "scenes/art/Art.h"

#include <array>

struct TitleArt {
    /// A rounded plate for the name, 300 × 120 px with a 44 px nine-slice border.
    mb::art::SpritePtr logoPlate;
    /// The start button: a green pill, 240 × 96 px with a 44 px nine-slice border.
    mb::art::SpritePtr startPill;
    /// The skin button's pictures, 128 px: [0] the plain chick, [1] the chick in a festive hat.
    std::array<mb::art::SpritePtr, 2> skinButton;
};

/// The title's pictures, drawn once; main thread.
const TitleArt& TitleArtBook();
