// A small game scene for the game-over chain and the skins. It stands in for "Scene_Game", so the
// real start-up (through the headless driver) switches to it: a camera, a danger line, the play controller with its
// pool of pieces, the play controls, the iris, the game-over panel with its view, the capture
// view and the review prompt. Pieces are placed by hand, so each test builds just the board
// that shows its behaviour.
#pragma once

#include "tests/scenarios/DriverFixture.h"

#include "Script/Game/CS_PlayController.h"
#include "Script/UserData_Common.h"
#include "platform/physics/PhysicsWorld.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

/// The danger line's height in world units.
inline constexpr float kBoardDangerLineY = 2;

class GameOverBoard : public DriverFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    CS_PlayController& Play() { return *CS_PlayController::PlayController; }
    UserData_Common& Record();
    /// Shows pool entry `index` at `at` with level `level`: a body that falls (dynamic) or stays.
    CS_Bubble* Place(int index, int level, mb::Vec2 at, bool dynamic, bool freshlyDropped);
    /// Makes pool entries the held piece (at the spawn point) and the next piece (out of sight).
    void DealHeldAndNext(int heldIndex, int nextIndex);
    /// Runs one frame at a time until the chain reaches `stage`; the frames it took (-1: never).
    int FramesUntilStage(int stage, int limit);
    /// What the record check does at its end; another subsystem's job, so the tests stand in for it.
    void FinishRecordCheck();
    /// The named events written to a JSON-lines event file of the data folder since the last call.
    std::vector<std::string> NewEvents(const std::string& file, const std::string& key);
    /// The record as written to disk.
    nlohmann::json SavedRecord();

    std::unique_ptr<mb::physics::PhysicsWorld> world;
    std::map<std::string, size_t> eventsSeen;
};
