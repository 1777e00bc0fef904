// The scene table of the game.
#include "scenes/Scenes.h"

#include "platform/engine/Scene.h"

void BuildSceneBoot(mb::engine::Scene& scene);
void BuildSceneMaster(mb::engine::Scene& scene);
void BuildSceneTitle(mb::engine::Scene& scene);
void BuildSceneGame(mb::engine::Scene& scene);

void RegisterAllScenes() {
    mb::engine::SceneManager::Register("Scene_Boot", BuildSceneBoot);
    mb::engine::SceneManager::Register("Scene_Master", BuildSceneMaster);
    mb::engine::SceneManager::Register("Scene_Title", BuildSceneTitle);
    mb::engine::SceneManager::Register("Scene_Game", BuildSceneGame);
}
