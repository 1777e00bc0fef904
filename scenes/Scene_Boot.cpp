// The boot scene: one object with CS_PreScene.
#include "Script/CS_PreScene.h"
#include "platform/engine/Scene.h"

void BuildSceneBoot(mb::engine::Scene& scene) { scene.CreateObject("CS_PreScene")->AddComponent<CS_PreScene>(); }
