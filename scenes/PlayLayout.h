// Where the play screen's parts stand for the screen the game scene is built for. The camera
// fits the box to the screen; the score, next piece, rank bar and buttons then stand beside
// the box (in bands left and right of it on a wide screen, above and below it on a tall one),
// clear of the box and of the lane where the held piece hangs. All places are canvas units
// from the canvas centre, y up; the scene is built again for every game, so the shape at the
// build holds. The lane follows the piece size the game uses, which the tuning can raise past
// full size, even mid-game (the remote values arrive when they do).
#pragma once

#include "platform/engine/Math.h"

#include <optional>

namespace play_layout {

/// The box art: 320 x 400 px at 40 px per unit with 18 px walls, stretched so that its hole is
/// exactly the play area.
inline constexpr float kBoxArtPpu = 40, kBoxArtW = 320, kBoxArtH = 400, kBoxArtWall = 18;
/// The largest piece the controller can hold (level 7) at full size, world units.
inline constexpr float kLargestHeldRadius = 1.9f;
/// That piece's radius at the size the pieces are made at now (the tuning's size percent).
float LargestHeldRadius();

/// A rect in canvas units from the canvas centre, y up.
struct Box {
    float left = 0, bottom = 0, right = 0, top = 0;
    float width() const { return right - left; }
    float height() const { return top - bottom; }
    mb::Vec2 centre() const { return {(left + right) / 2, (bottom + top) / 2}; }
};

struct Layout {
    bool wide = false;       // the HUD stands in bands beside the box
    float scale = 1;         // the HUD's scale (1 when there is room), that of a full-size lane
    float topRowScale = 1;   // the score and next groups' scale: on a tall screen, under the room the lane leaves
    float unit = 1;          // canvas units per world unit
    mb::Vec2 canvas;         // the canvas's size
    Box box;                 // the box with its frame and floor strip
    Box lane;                // where the largest held piece can hang, above the box, at its size now
    // Group anchors: the top of the score group and of the next/buttons group, and the row of
    // the bottom buttons.
    mb::Vec2 scoreGroup, nextGroup;
    mb::Vec2 bomb, moreGames, skin, cheat;
};

/// The layout for the current screen and piece size; the camera fit's rule gives the box's place.
Layout ForScreen();
/// The same for a screen of `width` x `height` pixels and a largest held piece of `heldRadius`
/// world units; `wide` keeps the HUD in that arrangement instead of choosing the roomier one.
Layout ForScreen(float width, float height, float heldRadius = LargestHeldRadius(), std::optional<bool> wide = std::nullopt);

} // namespace play_layout
