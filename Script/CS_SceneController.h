// The scene-flow manager of the master scene: switches to the scenes loaded on top of it,
// and owns the master loading panel, the fade image and the shared master panels.
#pragma once

#include "platform/engine/Component.h"

#include <string>
#include <vector>

class CS_SceneController : public mb::engine::Component {
public:
    static mb::engine::Ref<CS_SceneController> SceneController;

    std::vector<std::string> list_LoadedSceneName;
    bool b_SceneLoading = false;
    mb::engine::Ref<mb::engine::Object> panel_Loading;
    mb::engine::Ref<mb::engine::Object> canvas_Master;
    mb::engine::Ref<mb::engine::Object> image_FadeOut;

    /// The consent gate, then the switch to "Scene_Game"; returns at once.
    void LoadGame();
    /// The switch to "Scene_Title"; returns at once.
    void LoadTitle();
    /// A fade from black to clear over `duration` seconds of game time.
    void FadeOut(float duration);
    void UnloadAllLoadedScene();

protected:
    void Awake() override;
    void Start() override;
};
