// The scene-flow manager of the master scene: switches to the scenes loaded on top of it,
// and owns the master loading panel, the fade image and the shared master panels.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/engine/Component.h"

#include <string>
#include <vector>

class CS_Ranking_Panel;
class CS_UI_ErrorMessagePopup;

class CS_SceneController : public mb::engine::Component {
public:
    static mb::engine::Ref<CS_SceneController> SceneController;

    /// The scenes the switches loaded on top of the master scene; read only outside this class.
    std::vector<std::string> list_LoadedSceneName;
    bool b_SceneLoading = false;
    mb::engine::Ref<mb::engine::Object> panel_Loading;
    mb::engine::Ref<mb::engine::Object> canvas_Master;
    mb::engine::Ref<CS_UI_ErrorMessagePopup> ErrorMessagePopup;
    mb::engine::Ref<CS_Ranking_Panel> RankingPanel;
    /// The more-games popup of the master scene, hidden until `CS_MoreGames::Click_MoreGames`.
    mb::engine::Ref<mb::engine::Object> panel_MoreGamesPopup;
    /// A full-screen image object (with a ui::Image); hidden except while a fade runs.
    mb::engine::Ref<mb::engine::Object> image_FadeOut;
    /// The music played once the switch to the title scene ends.
    mb::audio::ClipPtr clip_TitleMusic;

    /// The consent gate, then the switch to "Scene_Game"; returns at once. A request during a
    /// switch is dropped (it only sets game time running). Main thread.
    void LoadGame();
    /// The switch to "Scene_Title", without loading panel or fade; returns at once. Main thread.
    void LoadTitle();
    /// A fade from black to clear over `duration` seconds of game time; the first segment
    /// shows the image fully black inside this call.
    void FadeOut(float duration);
    /// Stops the music, asks for the unload of every listed scene and empties the list;
    /// the unloads complete at the start of the next frame.
    void UnloadAllLoadedScene();
    /// The reaction to losing (true) or regaining (false) focus: loss hides the banner hook and,
    /// unless a placement runs, pauses audio and, during play, opens the pause page and stops
    /// game time; a return only restarts time over the game-over panel. Main thread.
    void Pause(bool pause);

protected:
    void Awake() override;
    void Start() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool paused) override;

private:
    mb::engine::Sequence CRT_LoadGame();
    mb::engine::Sequence CRT_LoadTitle();
    mb::engine::Sequence CRT_FadeOut(float duration);
    void StopMusic();
    void UnloadListedScenesNow();
};
