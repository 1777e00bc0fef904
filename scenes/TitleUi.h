// The title screen's own pictures, drawn by our painter on first use: the plate behind the game's
// name, the start button's pill and the skin button's two faces (plain and festive).
#pragma once

#include "platform/engine/Math.h"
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

/// The title's column, canvas units tall; it shrinks to fit a screen that is shorter.
inline constexpr float kTitleColumnHeight = 1760;

/// One animal peeking over the logo: its default face, centred at `at` in the logo, `size` canvas
/// units across.
struct LogoFace {
    const char* name;
    int level;
    mb::Vec2 at;
    float size;
};
/// Behind the plate, so that only their heads show above it.
inline constexpr std::array<LogoFace, 3> kLogoFacesBehind{{{"image_Face_Left", 2, {-300, 120}, 210},
                                                           {"image_Face_Right", 4, {300, 130}, 240},
                                                           {"image_Main_Icons", 6, {0, 165}, 300}}};
/// The little ones sit on the plate's lower corners.
inline constexpr std::array<LogoFace, 2> kLogoFacesOver{{{"image_Face_Small_Left", 0, {-400, -200}, 130},
                                                         {"image_Face_Small_Right", 1, {400, -205}, 150}}};
