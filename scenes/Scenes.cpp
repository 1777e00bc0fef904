// The scene table of the game.
#include "scenes/Scenes.h"

#include "platform/engine/Scene.h"
#include "scenes/MasterUi.h"
#include "scenes/MoreGamesUi.h"
#include "scenes/ReviewUi.h"
#include "scenes/SettingsUi.h"

// Ties scene names to the functions that build them, and draws the panels' own pictures ahead of
// building. The builders are declared here by hand, so a changed signature must change here too. A
// name can be loaded only once it is registered.
void BuildSceneBoot(mb::engine::Scene& scene);
void BuildSceneMaster(mb::engine::Scene& scene);
void BuildSceneTitle(mb::engine::Scene& scene);
void BuildSceneGame(mb::engine::Scene& scene);
void BakeGameSceneArt();

void RegisterAllScenes() {
    mb::engine::SceneManager::Register("Scene_Boot", BuildSceneBoot);
    mb::engine::SceneManager::Register("Scene_Master", BuildSceneMaster);
    mb::engine::SceneManager::Register("Scene_Title", BuildSceneTitle);
    mb::engine::SceneManager::Register("Scene_Game", BuildSceneGame);
}

void BakeSceneArt() {
    BakeMasterArt();
    BakeMoreGamesArt();
    BakeSettingsArt();
    BakeReviewArt();
    BakeGameSceneArt();
}
