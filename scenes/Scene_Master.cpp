// The master scene: the application root, the managers, and the master user interface.
// It is loaded once, alone, and stays for the whole run.
#include "Script/CS_AdsController.h"
#include "Script/CS_AgreementPopup.h"
#include "Script/CS_AndroidInAppReview.h"
#include "Script/CS_FirebaseController.h"
#include "Script/CS_GameInstance.h"
#include "Script/CS_PushController.h"
#include "Script/CS_SceneController.h"
#include "Script/CS_SkinController.h"
#include "Script/CS_VibrationController.h"
#include "Script/MainThreadDispatcher.h"
#include "Script/Game/CS_Sound_Controller.h"
#include "Script/UI/CS_UI_ErrorMessagePopup.h"
#include "Script/UI/Ranking/CS_Ranking_Panel.h"
#include "Script/Ploddex/CS_AirbridgeController.h"
#include "Script/Ploddex/CS_AppsFlyerControeller.h"
#include "Script/Ploddex/CS_FacebookController.h"
#include "scenes/AdsUi.h"
#include "scenes/BuildConfig.h"
#include "scenes/Fonts.h"
#include "scenes/MasterUi.h"
#include "scenes/SkinControllerData.h"
#include "scenes/sound/SoundBank.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Scene.h"

using namespace mb::engine;

void BuildSceneMaster(Scene& scene) {
    const BuildSwitches& build = CurrentBuildSwitches();
    MasterUi ui = BuildMasterUi(scene);

    auto* root = scene.CreateObject("CS_GameInstance")->AddComponent<CS_GameInstance>();
    root->isRealBuild = build.isRealBuild;
    root->AdsOff = build.AdsOff;
    root->CheatMenuOn = build.CheatMenuOn;
    root->isPloddexTestBuild = build.isPloddexTestBuild;
    root->UI_OnOff = build.UI_OnOff;
    root->agreementPopup = ui.agreementPopup;
    FillLanguageFonts(*root);

    auto* sceneController = scene.CreateObject("CS_SceneController")->AddComponent<CS_SceneController>();
    sceneController->panel_Loading = ui.panel_Loading;
    sceneController->canvas_Master = ui.canvas_Master;
    sceneController->ErrorMessagePopup = ui.errorMessagePopup;
    sceneController->image_FadeOut = ui.image_FadeOut;
    sceneController->RankingPanel = ui.rankingPanel;
    sceneController->panel_MoreGamesPopup = ui.panel_MoreGamesPopup;
    sceneController->clip_TitleMusic = mb::sound::Sounds().TitleMusic;

    auto* sound = scene.CreateObject("CS_Sound_Controller")->AddComponent<CS_Sound_Controller>();
    // The music loops under the effects; the effects volume is the one the other two copy. The
    // music's loud passages sit about 4 dB under an effect's peak, so neither buries the other,
    // and a bomb, a merge and a crash over the music's loudest sample still stay under full scale.
    auto addSource = [&](const char* name, float volume, bool loop) {
        auto* source = sound->gameObject()->CreateChild(name)->AddComponent<mb::audio::AudioSource>();
        source->SetVolume(volume);
        source->SetLoop(loop);
        return source;
    };
    sound->audioSource_Bgm = addSource("audioSource_Bgm", 0.85f, true);
    sound->audioSource_SE = addSource("audioSource_SE", 0.2f, false);
    sound->audioSource_Merge = addSource("audioSource_Merge", 0.2f, false);
    sound->audioSource_SE_Loop = addSource("audioSource_SE_Loop", 0.2f, true);
    scene.CreateObject("CS_VibrationController")->AddComponent<CS_VibrationController>();
    DressSkinController(*scene.CreateObject("CS_SkinController")->AddComponent<CS_SkinController>());
    auto* backend = scene.CreateObject("CS_FirebaseController")->AddComponent<CS_FirebaseController>();
    backend->panel_NickNameInput = ui.panel_NickNameInput;
    backend->input_NickName = ui.input_NickName;
    backend->go_Panel_NeedUpdate = ui.go_Panel_NeedUpdate;
    scene.CreateObject("MainThreadDispatcher")->AddComponent<MainThreadDispatcher>();
    scene.CreateObject("CS_AdsController")->AddComponent<CS_AdsController>();
    scene.CreateObject("CS_AppsFlyerControeller")->AddComponent<CS_AppsFlyerControeller>();
    // The outside-SDK chain starts at the social SDK's creation, so every handle it reaches (the
    // ad controller's, the attribution's) and the stand-ins' runner come first.
    BuildAdsUi(scene, ui.canvas_Master);
    scene.CreateObject("CS_FacebookController")->AddComponent<CS_FacebookController>();
    scene.CreateObject("CS_AirbridgeController")->AddComponent<CS_AirbridgeController>();
    scene.CreateObject("CS_PushController")->AddComponent<CS_PushController>();
    scene.CreateObject("CS_AndroidInAppReview")->AddComponent<CS_AndroidInAppReview>();
}
