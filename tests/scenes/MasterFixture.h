// A small master scene (application root, consent popup, scene controller with its loading
// panel and fade image, sound manager with its music source, ad manager) on a fresh data
// folder, and small stand-ins for "Scene_Game" and "Scene_Title" whose probe counts how often
// each was built and torn down.
#pragma once

#include "Script/CS_AdsController.h"
#include "Script/CS_AgreementPopup.h"
#include "Script/CS_GameInstance.h"
#include "Script/CS_SceneController.h"
#include "Script/Game/CS_Sound_Controller.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace scenes_test {

/// Counts the builds and teardowns of a test scene, and how many scenes of its name were listed
/// when it was created (the old game scene must be gone by then).
struct ProbeCounts {
    int created = 0;
    int destroyed = 0;
    int listedAtCreation = 0;
};

class ScenesProbe : public mb::engine::Component {
public:
    ProbeCounts* counts = nullptr;
    std::string sceneName;

protected:
    void Awake() override {
        ++counts->created;
        counts->listedAtCreation = 0;
        for (int i = 0; i < mb::engine::SceneManager::sceneCount(); ++i)
            if (mb::engine::SceneManager::GetSceneAt(i)->name() == sceneName) ++counts->listedAtCreation;
    }
    void OnDestroy() override { ++counts->destroyed; }
};

class MasterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("mb-scenes-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        mb::device::Device::Current().SetDataFolder(folder);
        mb::device::Device::Current().SetLanguage(
            std::make_unique<mb::device::FixedLanguage>(mb::device::ParseLocale("en_US")));
        mb::log::SetStderr(false);
        mb::audio::AudioListener::SetPause(false);
        game = {};
        title = {};
        Mark();
        engine = std::make_unique<mb::engine::Engine>();
        RegisterTestScenes();
    }
    void TearDown() override {
        engine.reset();
        mb::audio::AudioListener::SetPause(false);
        mb::device::Device::Current().ResetToDefaults();
        mb::log::SetStderr(true);
        std::filesystem::remove_all(folder);
    }

    /// Registers the master scene, the title scene and, unless told otherwise, the game scene.
    void RegisterTestScenes(bool withGame = true) {
        using mb::engine::Scene;
        mb::engine::SceneManager::Register("Master", [this](Scene& s) {
            Object* popup = s.CreateObject("agreementPopup");
            auto* root = s.CreateObject("CS_GameInstance")->AddComponent<CS_GameInstance>();
            root->agreementPopup = popup->AddComponent<CS_AgreementPopup>();

            auto* controller = s.CreateObject("CS_SceneController")->AddComponent<CS_SceneController>();
            controller->panel_Loading = s.CreateObject("panel_Loading");
            controller->panel_Loading->AddComponent<mb::ui::Image>();
            controller->image_FadeOut = s.CreateObject("image_FadeOut", false);
            controller->image_FadeOut->AddComponent<mb::ui::Image>()->color = mb::Color::Black();
            controller->clip_TitleMusic = titleMusic;

            auto* sound = s.CreateObject("CS_Sound_Controller")->AddComponent<CS_Sound_Controller>();
            auto* bgm = sound->gameObject()->CreateChild("audioSource_Bgm")->AddComponent<mb::audio::AudioSource>();
            bgm->SetLoop(true);
            sound->audioSource_Bgm = bgm;

            s.CreateObject("CS_AdsController")->AddComponent<CS_AdsController>();
        });
        if (withGame) mb::engine::SceneManager::Register("Scene_Game", [this](Scene& s) {
            auto* probe = s.CreateObject("GameProbe")->AddComponent<ScenesProbe>();
            probe->counts = &game;
            probe->sceneName = "Scene_Game";
            if (buildGameExtras) buildGameExtras(s);
        });
        mb::engine::SceneManager::Register("Scene_Title", [this](Scene& s) {
            auto* probe = s.CreateObject("TitleProbe")->AddComponent<ScenesProbe>();
            probe->counts = &title;
            probe->sceneName = "Scene_Title";
        });
    }

    /// Loads the master scene alone and runs past the record's read and the skin step.
    void Boot() {
        mb::engine::SceneManager::LoadScene("Master", mb::engine::LoadMode::Single);
        Frames(3);
        ASSERT_TRUE(CS_SceneController::SceneController);
        ASSERT_TRUE(CS_GameInstance::GameInstance);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->RunFrame(1.0 / 60.0);
    }
    /// Runs `action` in the events phase of the next frame, as a button handler would, and
    /// runs that frame.
    void InFrame(std::function<void()> action) {
        mb::engine::InputEvent event;
        event.type = mb::engine::InputEvent::Type::Action;
        event.action = std::move(action);
        engine->PostEvent(event);
        Frames(1);
    }

    /// Log lines are counted from here on.
    void Mark() { mark = capture.Lines().size(); }
    /// How many lines with exactly this text were logged since the mark.
    int Logged(const std::string& text) const {
        const std::vector<mb::log::Line> lines = capture.Lines();
        int n = 0;
        for (size_t i = mark; i < lines.size(); ++i) n += lines[i].text == text ? 1 : 0;
        return n;
    }

    CS_SceneController& Controller() { return *CS_SceneController::SceneController; }
    CS_GameInstance& Root() { return *CS_GameInstance::GameInstance; }
    mb::audio::AudioSource& Bgm() { return *CS_Sound_Controller::Sound_Controller->audioSource_Bgm; }
    bool PanelShown() { return Controller().panel_Loading->activeSelf(); }
    bool FadeShown() { return Controller().image_FadeOut->activeSelf(); }
    float FadeAlpha() { return Controller().image_FadeOut->GetComponent<mb::ui::Image>()->color.a; }
    static int Listed(const std::string& name) {
        int n = 0;
        for (int i = 0; i < mb::engine::SceneManager::sceneCount(); ++i)
            if (mb::engine::SceneManager::GetSceneAt(i)->name() == name) ++n;
        return n;
    }
    static bool Loaded(const std::string& name) {
        mb::engine::Scene* scene = mb::engine::SceneManager::GetSceneByName(name);
        return scene && scene->isLoaded();
    }
    static std::string ActiveScene() {
        mb::engine::Scene* scene = mb::engine::SceneManager::GetActiveScene();
        return scene ? scene->name() : "";
    }
    nlohmann::json SavedRecord() const {
        return nlohmann::json::parse(std::ifstream(folder / "UserData_Common.json"));
    }
    /// A clip of a tenth of a second of silence.
    static mb::audio::ClipPtr Clip(const std::string& name) {
        return mb::audio::AudioClip::FromFloat(name, std::vector<float>(4410, 0.0f), 1);
    }

    using Object = mb::engine::Object;

    std::filesystem::path folder;
    std::unique_ptr<mb::engine::Engine> engine;
    mb::log::Capture capture;
    size_t mark = 0;
    ProbeCounts game, title;
    mb::audio::ClipPtr titleMusic = Clip("bgm_Title");
    /// Adds objects to the stand-in game scene (a play controller, for the placements).
    std::function<void(mb::engine::Scene&)> buildGameExtras;
};

} // namespace scenes_test
