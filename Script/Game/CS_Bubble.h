// One pooled piece: a circular animal with a body, a circle collider and a face on a child
// renderer. The play controller makes 100 of them per game scene and shows, moves and hides
// them; a piece never is created or destroyed in play. The piece owns its level set-up
// (Refresh), its three faces with their timing, the short pop of a merge result, and its
// contact rule (crash sound, merge, first-contact test against the danger line).
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameTime.h"

#include <memory>
#include <vector>

namespace mb::physics {
class CircleCollider2D;
class Rigidbody2D;
}
namespace mb::render {
class SpriteRenderer;
struct Sprite;
}

class CS_PlayController;

/// A level's template collider: read only for its radius and offset (at 100 percent size).
struct BubbleRadiusTemplate {
    float radius = 0.5f;
    mb::Vec2 offset;
};

class CS_Bubble : public mb::engine::Component {
public:
    using SpritePtr = std::shared_ptr<mb::render::Sprite>;

    static constexpr float kMass = 100;

    int myNumber = 0;
    CS_PlayController* PlayController = nullptr;
    mb::physics::Rigidbody2D* rb = nullptr;
    mb::physics::CircleCollider2D* col = nullptr;
    bool isNeverCrashedAnything = false;
    bool isMergeMaterial = false;
    mb::GameTime lastShockedTime = mb::GameTime::FromSeconds(-10000);
    mb::GameTime lastMergedTime = mb::GameTime::FromSeconds(-10000);
    mb::render::SpriteRenderer* sr_Main = nullptr;
    SpritePtr sprite_Default, sprite_Shocked, sprite_Merged;
    std::vector<BubbleRadiusTemplate> col_ForRadius;

    /// Applies the current level: faces, size, draw order, collider radius and offset, mass 100.
    /// Leaves place, rotation, root scale, velocity, body type, trigger and flags to the caller.
    void Refresh();
    /// Takes the level's three faces from the skin tables and shows the default face.
    void ApplySkin();
    /// The shocked face, unless the merged face was shown less than 1 s ago (game over overrides).
    void ShowShockedImage();
    void ShowMergedImage();
    void ShowDefaultImage();
    /// Starts the 0.1 s pop from root scale 0.7 to 1 (game time; stands still while paused).
    void Eff_MergeScaleAni();
    /// The collider's radius as set by Refresh (before the root scale).
    float Radius() const;
    /// Which face the renderer shows: 0 default, 1 shocked, 2 merged, -1 none of them.
    int FaceShown() const;

protected:
    void Awake() override;
    void Update() override;
    void OnCollisionEnter(const mb::engine::Collision& collision) override;

private:
    mb::engine::Sequence CRT_Eff_MergeScaleAni();
};
