// The play screen's layout (see PlayLayout.h). The box's place follows the camera fit the game
// scene sets up: portrait, fitted to the width on screens narrower than 9:16, kept on its centre.
#include "scenes/PlayLayout.h"

#include "Script/Game/CS_PieceSizeWatcher.h"
#include "platform/render/Renderer.h"
#include "scenes/GameUi.h"

#include <algorithm>
#include <cmath>

namespace play_layout {

namespace {

namespace L = game_layout;

// The HUD groups' sizes at scale 1: the top row of a tall screen, each side column of a wide one.
constexpr float kTopRowW = 1060, kTopRowH = 195;
constexpr float kColumnW = 460, kColumnH = 500;
constexpr float kMargin = 6;      // from the window's edge
constexpr float kBoxGap = 30;     // between the box and a side column

} // namespace

float LargestHeldRadius() { return kLargestHeldRadius * CS_PieceSizeWatcher::SizePercent() / 100; }

Layout ForScreen() {
    const mb::Vec2 screen = mb::render::ScreenSize();
    return ForScreen(screen.x > 0 ? screen.x : 1080, screen.y > 0 ? screen.y : 1920);
}

Layout ForScreen(float width, float height, float heldRadius, std::optional<bool> wide) {
    Layout out;
    // The canvas matches width and height half and half against 1080 x 1920.
    const float scale = std::exp2((std::log2(width / 1080) + std::log2(height / 1920)) * 0.5f);
    out.canvas = {width / scale, height / scale};
    // The camera fit: the width is kept on screens taller than 9:16, else the height.
    const float wantedX = L::kCameraHalfHeight * 9.0f / 16.0f;
    const bool maintainWidth = height / width >= L::kCameraHalfHeight / wantedX;
    const float halfHeight = maintainWidth ? wantedX / (width / height) : L::kCameraHalfHeight;
    out.unit = out.canvas.y / (2 * halfHeight);
    auto x = [&](float world) { return world * out.unit; };
    auto y = [&](float world) { return (world - L::kCameraY) * out.unit; };

    // The box art's outline: the floor strip is its widest part and tucks under it.
    const float boxScaleX = 2 * L::kBoxHalfWidth / ((kBoxArtW - 2 * kBoxArtWall) / kBoxArtPpu);
    const float boxScaleY = (L::kBoxTopY - L::kFloorY) / ((kBoxArtH - kBoxArtWall) / kBoxArtPpu);
    const float boxCentre = L::kFloorY + (kBoxArtH / 2 - kBoxArtWall) / kBoxArtPpu * boxScaleY;
    const float boxBottom = boxCentre - kBoxArtH / 2 / kBoxArtPpu * boxScaleY;
    const float floorHalfWidth = kBoxArtW / kBoxArtPpu * boxScaleX / 2 * 1.04f;
    const float floorBottom = boxBottom - L::kFloorBelowBox;
    out.box = {x(-floorHalfWidth), y(floorBottom), x(floorHalfWidth), y(L::kBoxTopY)};
    out.lane = {x(-L::kBoxHalfWidth), y(L::kSpawnY - heldRadius), x(L::kBoxHalfWidth), y(L::kSpawnY + heldRadius)};

    const float top = out.canvas.y / 2, bottom = -out.canvas.y / 2, right = out.canvas.x / 2;
    const float band = right - out.box.right;   // each side band's width
    // The top row shrinks to the room the lane leaves; the bottom row keeps the scale of a
    // full-size lane, which a bigger piece has no business shrinking.
    auto topScaleUnder = [&](float laneTop) {
        return std::min({1.0f, (top - kMargin - laneTop) / kTopRowH, (out.canvas.x - 2 * kMargin) / kTopRowW});
    };
    const float topScale = topScaleUnder(out.lane.top);
    const float sideScale = std::min({1.0f, (band - 2 * kBoxGap) / kColumnW, (out.canvas.y * 0.5f) / kColumnH});
    out.wide = wide ? *wide : sideScale > topScale;
    if (out.wide) {
        out.scale = out.topRowScale = sideScale;
        const float leftColumn = out.box.left - kBoxGap - kColumnW / 2 * sideScale;
        const float rightColumn = out.box.right + kBoxGap + kColumnW / 2 * sideScale;
        out.scoreGroup = {leftColumn, top - 20 * sideScale};
        out.nextGroup = {rightColumn, top - 20 * sideScale};
        const float row = out.box.bottom + 90 * sideScale;
        out.bomb = {leftColumn, row};
        out.moreGames = {rightColumn - 125 * sideScale, row};
        out.skin = {rightColumn + 125 * sideScale, row};
        out.cheat = {out.box.left - kBoxGap - 302 * std::min(1.0f, (band - 2 * kBoxGap) / 604), (row + top - kColumnH * sideScale) / 2};
    } else {
        out.scale = std::max(topScaleUnder(y(L::kSpawnY + kLargestHeldRadius)), 0.3f);
        out.topRowScale = std::max(topScale, 0.3f);
        // Just above the lane on a tall screen, at the window's top where that is all the room.
        out.scoreGroup = {0, std::min(top - kMargin, out.lane.top + kTopRowH * out.topRowScale + 60)};
        out.nextGroup = out.scoreGroup;
        const float row = std::max(bottom + 120, out.box.bottom - 430);
        out.bomb = {-right + 130, row};
        out.moreGames = {0, row};
        out.skin = {right - 130, row};
        out.cheat = {0, row + 123};
    }
    return out;
}

} // namespace play_layout
