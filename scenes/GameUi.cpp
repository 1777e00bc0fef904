// Piece faces at their level's size: the art draws every piece as a circle of radius 1 unit
// (its round body at kPieceBodyRadius of that), so a level's face is the same texture at a
// pixels-per-unit that makes the body's edge meet the level's collider.
#include "scenes/GameUi.h"

#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Texture.h"
#include "scenes/art/Art.h"

std::shared_ptr<mb::render::Sprite> SizedPieceFace(int skin, int level, int face) {
    static std::array<std::array<std::array<std::shared_ptr<mb::render::Sprite>, mb::art::kFaceCount>, game_layout::kLevels>,
                      mb::art::kSkinCount>
        made;
    if (skin < 0 || skin >= mb::art::kSkinCount || level < 0 || level >= game_layout::kLevels || face < 0 ||
        face >= mb::art::kFaceCount)
        return nullptr;
    auto& slot = made[static_cast<size_t>(skin)][static_cast<size_t>(level)][static_cast<size_t>(face)];
    if (!slot) {
        const auto& drawn = mb::art::Art().pieces[static_cast<size_t>(skin)][static_cast<size_t>(level)][static_cast<size_t>(face)];
        if (!drawn) return nullptr;
        slot = std::make_shared<mb::render::Sprite>(*drawn);
        slot->pixelsPerUnit = drawn->pixelsPerUnit * mb::art::kPieceBodyRadius / game_layout::kPieceRadius[static_cast<size_t>(level)];
    }
    return slot;
}

std::vector<std::shared_ptr<mb::render::Sprite>> SkinFaceList(int skin) {
    std::vector<std::shared_ptr<mb::render::Sprite>> list;
    for (int level = 0; level < game_layout::kLevels; ++level) {
        list.push_back(SizedPieceFace(skin, level, mb::art::kFaceDefault));
        list.push_back(SizedPieceFace(skin, level, mb::art::kFaceShocked));
    }
    return list;
}

GamePhysicsWorld::GamePhysicsWorld() : world_(std::make_unique<mb::physics::PhysicsWorld>(game_layout::kGravity)) {
    world_->SetIterations(game_layout::kVelocityIterations, game_layout::kPositionIterations);
    if (mb::engine::Engine* engine = mb::engine::Engine::Current()) world_->Install(*engine);
}

GamePhysicsWorld::~GamePhysicsWorld() = default;
