// Boot: 0.1 s of game time, then "Scene_Master" replaces the boot scene.
#include "Script/CS_PreScene.h"

#include "platform/engine/Engine.h"

using namespace mb::engine;

void CS_PreScene::Start() { StartSequence("CRT_Start", CRT_Start()); }

Sequence CS_PreScene::CRT_Start() {
    co_await WaitForSeconds{0.1};
    SceneManager::LoadScene("Scene_Master", LoadMode::Single);
}
