// The title scene: loaded on top of the master scene by the switch to the title. It is empty
// until the title screen is built; the switch itself (unload, load, music) is already complete.
#include "platform/engine/Scene.h"

void BuildSceneTitle(mb::engine::Scene& scene) { (void)scene; }
