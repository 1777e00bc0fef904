// The game scene's sizes and the piece faces drawn at them, shared by the game scene's
// builder and the master scene's skin tables (a face must be drawn at its level's size, since
// a piece's renderer scale carries only the size percent).
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

#include <array>
#include <memory>
#include <vector>

namespace mb::physics { class PhysicsWorld; }
namespace mb::render { struct Sprite; }

namespace game_layout {

inline constexpr int kLevels = 11;
/// Collider radius of each level at 100 percent size, in world units.
inline constexpr std::array<float, kLevels> kPieceRadius = {0.45f, 0.6f, 0.78f, 0.95f, 1.15f, 1.38f,
                                                           1.62f, 1.9f, 2.2f, 2.55f, 2.95f};
/// The box: walls' inner faces at x = -5 and 5, the floor's top at kFloorY, open at kBoxTopY.
inline constexpr float kBoxHalfWidth = 5;
inline constexpr float kFloorY = -6.5f;
inline constexpr float kBoxTopY = 5.5f;
/// The danger line and the spawn point (the play controller's place).
inline constexpr float kDangerLineY = 4.2f;
inline constexpr float kSpawnY = 6.6f;
/// Heavy, quick-settling pieces: strong gravity, little bounce, some rolling friction.
inline constexpr mb::Vec2 kGravity = {0, -20};
inline constexpr float kPieceFriction = 0.5f;
inline constexpr float kPieceBounce = 0.05f;
inline constexpr float kPieceDrag = 0.1f;
inline constexpr float kPieceAngularDrag = 0.8f;
inline constexpr int kVelocityIterations = 10;
inline constexpr int kPositionIterations = 8;
/// The camera: portrait, kept on the screen's centre. The game-over picture is the screen's middle
/// 1080 × 1341 design units, raised by 45 pixels, so the box with its floor (13.1 units tall) must
/// stand there whatever the screen: half-height and centre put it inside that picture at every
/// phone and tablet shape and under the score, next and rank widgets.
inline constexpr float kCameraY = -0.94f;
inline constexpr float kCameraHalfHeight = 11.8f;
/// How far the floor's strip shows below the box, in world units.
inline constexpr float kFloorBelowBox = 0.5f;

}  // namespace game_layout

/// Level `level`'s face of skin `skin` (0 default, 1 cat), face 0 default or 1 shocked, drawn at
/// the level's radius (made once, shared). Main thread.
std::shared_ptr<mb::render::Sprite> SizedPieceFace(int skin, int level, int face);
/// Draws every level's faces at the largest size a screen of `width` x `height` pixels shows
/// them: a piece at `percent` of its size in the box, or an animal on the title's logo. The faces
/// above follow. Main thread.
void ShowPieceFacesFor(float width, float height, float percent);
/// The same for the screen now and the piece size the game uses.
void ShowPieceFacesForScreen();
/// A skin's faces as the skin controller's source list: entry 2k level k's default face, 2k + 1
/// its shocked face. Main thread.
std::vector<std::shared_ptr<mb::render::Sprite>> SkinFaceList(int skin);


/// Holds the game scene's physics world, so the world lives exactly as long as its scene.
class GamePhysicsWorld : public mb::engine::Component {
public:
    GamePhysicsWorld();
    ~GamePhysicsWorld() override;
    mb::physics::PhysicsWorld& world() { return *world_; }

private:
    std::unique_ptr<mb::physics::PhysicsWorld> world_;
};
