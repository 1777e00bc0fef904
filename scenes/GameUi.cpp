// Piece faces at their level's size: the art draws every piece as a circle of radius 1 unit
// (its round body at kPieceBodyRadius of that), so a level's face is the same texture at a
// pixels-per-unit that makes the body's edge meet the level's collider. The textures are drawn
// at the pixel size the screen shows each level at.
#include "scenes/GameUi.h"

#include "Script/Game/CS_PieceSizeWatcher.h"
#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "scenes/PlayLayout.h"
#include "scenes/TitleUi.h"
#include "scenes/art/Art.h"

#include <algorithm>
#include <cmath>

namespace {

// Slots stay empty until SizedPieceFace first asks for them. Once filled, a slot keeps the same
// Sprite object, so everyone holding it sees the changes ShowPieceFacesFor makes.
std::array<std::array<std::array<std::shared_ptr<mb::render::Sprite>, mb::art::kFaceCount>, game_layout::kLevels>, mb::art::kSkinCount>
    made;

float SizedPixelsPerUnit(const mb::render::Sprite& drawn, int level) {
    // The drawn body's radius in pixels is pixelsPerUnit times kPieceBodyRadius; dividing by the
    // level's collider radius makes those pixels span exactly that many world units. A larger
    // radius gives a lower result.
    return drawn.pixelsPerUnit * mb::art::kPieceBodyRadius / game_layout::kPieceRadius[static_cast<size_t>(level)];
}

} // namespace

void ShowPieceFacesFor(float width, float height, float percent) {
    // Without a real size the scale below would be zero or negative, and height is divided by it;
    // the current faces stay.
    if (width <= 0 || height <= 0) return;
    const play_layout::Layout layout = play_layout::ForScreen(width, height);
    // Pixels per canvas unit; times the layout's canvas units per world unit, it gives pixels per
    // world unit.
    const float canvasScale = width / layout.canvas.x;
    const float pixelsPerUnit = layout.unit * canvasScale;
    mb::art::PieceSizes sizes{};
    for (int level = 0; level < game_layout::kLevels; ++level) {
        // The sprite's side is the body's diameter over kPieceBodyRadius.
        const float across = 2 * game_layout::kPieceRadius[static_cast<size_t>(level)] / mb::art::kPieceBodyRadius;
        sizes[static_cast<size_t>(level)] = static_cast<int>(std::ceil(across * percent / 100 * pixelsPerUnit));
    }
    // The screen's height in canvas units over the title column's height, capped at 1: a short
    // screen shrinks the logo, a tall one never enlarges it.
    const float column = std::min(1.0f, height / canvasScale / kTitleColumnHeight);
    auto logo = [&](const LogoFace& f) {
        int& size = sizes[static_cast<size_t>(f.level)];
        // One texture per level serves both the box and the logo, so the larger need wins.
        size = std::max(size, static_cast<int>(std::ceil(f.size * canvasScale * column)));
    };
    std::for_each(kLogoFacesBehind.begin(), kLogoFacesBehind.end(), logo);
    std::for_each(kLogoFacesOver.begin(), kLogoFacesOver.end(), logo);
    for (int& size : sizes) size = std::clamp(size, mb::art::kPieceSizeMin, mb::art::kPieceSizeMax);
    // Compared after clamping, so a resize that ends at the same sizes redraws nothing.
    if (sizes == mb::art::CurrentPieceSizes()) return;
    // This must come before the loop, which reads the redrawn pieces from Art().
    mb::art::SetPieceSizes(sizes);
    for (int skin = 0; skin < mb::art::kSkinCount; ++skin)
        for (int level = 0; level < game_layout::kLevels; ++level)
            for (int face = 0; face < mb::art::kFaceCount; ++face) {
                auto& slot = made[static_cast<size_t>(skin)][static_cast<size_t>(level)][static_cast<size_t>(face)];
                if (!slot) continue;
                const auto& drawn = mb::art::Art().pieces[static_cast<size_t>(skin)][static_cast<size_t>(level)][static_cast<size_t>(face)];
                // Texture and scale change together: a new pixel size with the old scale would
                // draw the piece at the wrong world size.
                slot->texture = drawn->texture;
                slot->pixelsPerUnit = SizedPixelsPerUnit(*drawn, level);
            }
}

void ShowPieceFacesForScreen() {
    const mb::Vec2 screen = mb::render::ScreenSize();
    ShowPieceFacesFor(screen.x, screen.y, CS_PieceSizeWatcher::SizePercent());
}

std::shared_ptr<mb::render::Sprite> SizedPieceFace(int skin, int level, int face) {
    if (skin < 0 || skin >= mb::art::kSkinCount || level < 0 || level >= game_layout::kLevels || face < 0 ||
        face >= mb::art::kFaceCount)
        return nullptr;
    auto& slot = made[static_cast<size_t>(skin)][static_cast<size_t>(level)][static_cast<size_t>(face)];
    if (!slot) {
        const auto& drawn = mb::art::Art().pieces[static_cast<size_t>(skin)][static_cast<size_t>(level)][static_cast<size_t>(face)];
        if (!drawn) return nullptr;
        // A copy, so that setting the level's scale leaves the art's own sprite as drawn.
        slot = std::make_shared<mb::render::Sprite>(*drawn);
        slot->pixelsPerUnit = SizedPixelsPerUnit(*drawn, level);
    }
    return slot;
}

std::vector<std::shared_ptr<mb::render::Sprite>> SkinFaceList(int skin) {
    std::vector<std::shared_ptr<mb::render::Sprite>> list;
    for (int level = 0; level < game_layout::kLevels; ++level) {
        // A missing face is pushed as null, which keeps the later entries at their places: the
        // list has 22 entries whatever the skin.
        list.push_back(SizedPieceFace(skin, level, mb::art::kFaceDefault));
        list.push_back(SizedPieceFace(skin, level, mb::art::kFaceShocked));
    }
    return list;
}

GamePhysicsWorld::GamePhysicsWorld() : world_(std::make_unique<mb::physics::PhysicsWorld>(game_layout::kGravity)) {
    world_->SetIterations(game_layout::kVelocityIterations, game_layout::kPositionIterations);
    // With no current engine the world is still made, but not installed.
    if (mb::engine::Engine* engine = mb::engine::Engine::Current()) world_->Install(*engine);
}

// Defined here because the unique_ptr needs the complete PhysicsWorld to delete it, and the header
// only declares that class.
GamePhysicsWorld::~GamePhysicsWorld() = default;
