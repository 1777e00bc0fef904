// The sound and haptics managers on the recording backends, in a small master scene of their
// own (the application root, the sound controller with its four sources, the vibration
// controller) and, where the game-over panel matters, a stand-in game scene whose play
// controller only carries that panel.
#include "Script/CS_GameInstance.h"
#include "Script/CS_VibrationController.h"
#include "Script/Game/CS_PlayController.h"
#include "Script/Game/CS_Sound_Controller.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Recorder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"
#include "platform/haptics/Haptics.h"
#include "platform/log/Log.h"
#include "tests/sound_controller/SoundTestScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace mb;
using engine::LoadMode;
using engine::Object;
using engine::Scene;
using engine::SceneManager;
using Kind = audio::Recorder::Event::Kind;
using soundtest::kEffectsVolume;
using soundtest::kMusicVolume;
using soundtest::Silence;

// The stand-in play screen's objects, handed back by its builder.
CS_PlayController* g_play = nullptr;
Object* g_gameOverPanel = nullptr;

// The stand-in play screen: an inert controller (its object stays hidden, so none of its
// callbacks run) whose only field set is the game-over panel.
void BuildGame(Scene& scene) {
    g_play = scene.CreateObject("CS_PlayController", false)->AddComponent<CS_PlayController>();
    g_gameOverPanel = scene.CreateObject("panel_GameOver", false);
    g_play->panel_GameOver = g_gameOverPanel;
}

class SoundControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::SetStderr(false);
        ASSERT_EQ(audio::Start(audio::BackendKind::Recording), audio::BackendKind::Recording);
        haptics::Haptics::Start(haptics::BackendKind::Recording);
        engine = std::make_unique<engine::Engine>();
        SceneManager::Register("Test_Master", soundtest::BuildMaster);
        SceneManager::Register("Scene_Game", BuildGame);
        SceneManager::LoadScene("Test_Master", LoadMode::Single);
        Frame();
        ASSERT_TRUE(CS_Sound_Controller::Sound_Controller);
        ASSERT_TRUE(CS_VibrationController::instance);
        SetSwitches(true, true, true);
        sound = CS_Sound_Controller::Sound_Controller.get();
        rec = audio::recorder();
        ASSERT_NE(rec, nullptr);
        rec->TakeEvents();
    }
    void TearDown() override {
        engine.reset();
        audio::Shutdown();
        haptics::Haptics::Shutdown();
        log::SetStderr(true);
    }

    void Frame() { engine->RunFrame(1.0 / 60.0); }
    static void SetSwitches(bool soundOn, bool musicOn, bool vibrationOn) {
        soundtest::SetSwitches(soundOn, musicOn, vibrationOn);
    }
    // Loads the stand-in play screen on top and registers its controller as the game's would.
    void LoadGameScene(bool gameOverShowing) {
        SceneManager::LoadScene("Scene_Game", LoadMode::Additive);
        Frame();
        CS_PlayController::PlayController = g_play;
        g_gameOverPanel->SetActive(gameOverShowing);
    }
    audio::Recorder::SourceState StateOf(const engine::Ref<audio::AudioSource>& source) const {
        return rec->State(source->sourceId());
    }
    std::vector<Kind> EventKinds() {
        std::vector<Kind> kinds;
        for (const auto& e : rec->TakeEvents()) kinds.push_back(e.kind);
        return kinds;
    }

    std::unique_ptr<engine::Engine> engine;
    CS_Sound_Controller* sound = nullptr;
    audio::Recorder* rec = nullptr;
    audio::ClipPtr music = Silence("music", 10);
    audio::ClipPtr crisis = Silence("crisis", 10);
    audio::ClipPtr pop = Silence("pop", 0.5);
    audio::ClipPtr crash = Silence("crash", 0.5);
};

// --- Music ---

TEST_F(SoundControllerTest, PlayBgmKeepsTheClipAlwaysAndPlaysItOnlyWithMusicOn) {
    for (bool musicOn : {true, false}) {
        SCOPED_TRACE(musicOn ? "music on" : "music off");
        sound->StopBgm();
        SetSwitches(true, musicOn, true);
        sound->PlayBgm(music);
        EXPECT_EQ(sound->audioSource_Bgm->clip(), music);
        EXPECT_EQ(sound->audioSource_Bgm->isPlaying(), musicOn);
        sound->PlayBgm(crisis);
        EXPECT_EQ(sound->audioSource_Bgm->clip(), crisis) << "the music toggle plays the latest clip asked for";
        EXPECT_EQ(StateOf(sound->audioSource_Bgm).clip, musicOn ? "crisis" : "");
    }
}

TEST_F(SoundControllerTest, PlayBgmRestartsTheSameMusicFromItsBeginningAndLoopsIt) {
    sound->PlayBgm(music);
    audio::Update(3);
    ASSERT_NEAR(StateOf(sound->audioSource_Bgm).position, 3, 1e-9);
    sound->PlayBgm(music);
    EXPECT_EQ(StateOf(sound->audioSource_Bgm).position, 0);
    audio::Update(12);   // past the clip's 10 s: the music source loops
    EXPECT_TRUE(sound->audioSource_Bgm->isPlaying());
    EXPECT_NEAR(StateOf(sound->audioSource_Bgm).position, 2, 1e-9);
}

TEST_F(SoundControllerTest, StopBgmStopsTheMusicButKeepsItsClip) {
    sound->PlayBgm(music);
    sound->StopBgm();
    EXPECT_FALSE(sound->audioSource_Bgm->isPlaying());
    EXPECT_EQ(sound->audioSource_Bgm->clip(), music);
}

TEST_F(SoundControllerTest, WithoutAMusicSourcePlayBgmDoesNothing) {
    sound->audioSource_Bgm = nullptr;
    sound->PlayBgm(music);
    sound->StopBgm();
    sound->UnpauseSound();
    for (const auto& e : rec->TakeEvents()) EXPECT_NE(e.kind, Kind::Play);
}

// --- Effects ---

TEST_F(SoundControllerTest, WithSoundOffNoEffectChangesAnySource) {
    SetSwitches(false, true, true);
    struct Case {
        const char* name;
        std::function<void(CS_Sound_Controller&, const audio::ClipPtr&)> play;
    };
    const Case cases[] = {{"playSE", [](CS_Sound_Controller& s, const audio::ClipPtr& c) { s.playSE(c); }},
                          {"playSE_Merge", [](CS_Sound_Controller& s, const audio::ClipPtr& c) { s.playSE_Merge(c); }},
                          {"PlaySE_Loop", [](CS_Sound_Controller& s, const audio::ClipPtr& c) { s.PlaySE_Loop(c); }}};
    sound->audioSource_SE->SetVolume(0.3f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.play(*sound, pop);
        EXPECT_TRUE(rec->TakeEvents().empty());
        for (const auto* source : {&sound->audioSource_SE, &sound->audioSource_Merge, &sound->audioSource_SE_Loop})
            EXPECT_EQ((*source)->clip(), nullptr);
        EXPECT_FLOAT_EQ(sound->audioSource_Merge->volume(), kEffectsVolume);
        EXPECT_FLOAT_EQ(sound->audioSource_SE_Loop->volume(), kEffectsVolume);
    }
}

TEST_F(SoundControllerTest, PlaySEOverlapsOneShotsOnTheEffectsSourceAtItsVolume) {
    sound->playSE(crash);
    audio::Update(0.1);
    sound->playSE(crash);
    const auto se = StateOf(sound->audioSource_SE);
    ASSERT_EQ(se.oneShots.size(), 2u);
    EXPECT_NEAR(se.oneShots[0].position, 0.1, 1e-9);
    EXPECT_EQ(se.oneShots[1].position, 0);
    EXPECT_FLOAT_EQ(se.oneShots[1].volume, kEffectsVolume);
    EXPECT_EQ(sound->audioSource_SE->clip(), nullptr) << "one-shots leave the source's clip alone";
}

TEST_F(SoundControllerTest, MergeAndLoopSourcesTakeTheEffectsVolumeAtEachPlay) {
    sound->audioSource_SE->SetVolume(0.25f);
    sound->playSE_Merge(pop);
    sound->PlaySE_Loop(crash);
    EXPECT_FLOAT_EQ(sound->audioSource_Merge->volume(), 0.25f);
    EXPECT_FLOAT_EQ(sound->audioSource_SE_Loop->volume(), 0.25f);
    EXPECT_EQ(sound->audioSource_Merge->clip(), pop);
    EXPECT_EQ(sound->audioSource_SE_Loop->clip(), crash);
    audio::Update(2);   // the merge sound ended; the looping effect goes round
    EXPECT_FALSE(sound->audioSource_Merge->isPlaying());
    EXPECT_TRUE(sound->audioSource_SE_Loop->isPlaying());

    sound->audioSource_SE->SetVolume(0.6f);
    EXPECT_FLOAT_EQ(sound->audioSource_Merge->volume(), 0.25f) << "followed only at the next play";
    sound->playSE_Merge(pop);
    EXPECT_FLOAT_EQ(sound->audioSource_Merge->volume(), 0.6f);
}

TEST_F(SoundControllerTest, ASecondMergeRestartsTheMergeSoundFromItsStart) {
    sound->playSE_Merge(pop);
    audio::Update(0.2);
    ASSERT_NEAR(StateOf(sound->audioSource_Merge).position, 0.2, 1e-9);
    sound->playSE_Merge(pop);
    const auto merge = StateOf(sound->audioSource_Merge);
    EXPECT_TRUE(merge.playing);
    EXPECT_EQ(merge.position, 0);
    EXPECT_TRUE(merge.oneShots.empty()) << "one voice on the merge source, not two";
    EXPECT_EQ(EventKinds(), (std::vector<Kind>{Kind::Play, Kind::Play}));
}

// --- The global pause ---

TEST_F(SoundControllerTest, PauseSoundHoldsEverySourceAndLogsEachTime) {
    log::Capture capture;
    sound->PlayBgm(music);
    sound->playSE(crash);
    audio::Update(1);   // the crash (0.5 s) ended; the music is at 1 s
    sound->playSE(crash);
    sound->PauseSound();
    sound->PauseSound();
    EXPECT_EQ(capture.Count("Sound Paused At : 0"), 2);
    EXPECT_TRUE(audio::AudioListener::pause());
    EXPECT_EQ(rec->audibleVoices(), 0);
    audio::Update(5);
    EXPECT_NEAR(StateOf(sound->audioSource_Bgm).position, 1, 1e-9) << "paused sources keep their place";
    ASSERT_EQ(StateOf(sound->audioSource_SE).oneShots.size(), 1u);

    SetSwitches(true, false, true);   // so that the resume leaves the music where it was
    sound->UnpauseSound();
    EXPECT_FALSE(audio::AudioListener::pause()) << "one resume undoes both pauses";
    EXPECT_EQ(rec->audibleVoices(), 2);
    audio::Update(0.25);
    EXPECT_NEAR(StateOf(sound->audioSource_Bgm).position, 1.25, 1e-9);
}

TEST_F(SoundControllerTest, PauseLogLinePrintsThePausedTimeAsPlainText) {
    log::Capture capture;
    sound->musicPausedTime = 1.5f;
    sound->PauseSound();
    EXPECT_TRUE(capture.Contains("Sound Paused At : 1.5"));
}

TEST_F(SoundControllerTest, AnEffectAskedForDuringThePauseWaitsAndStartsAtItsBeginning) {
    sound->PauseSound();
    sound->playSE(crash);
    sound->playSE_Merge(pop);
    audio::Update(3);
    EXPECT_EQ(rec->audibleVoices(), 0);
    sound->UnpauseSound();
    EXPECT_EQ(StateOf(sound->audioSource_SE).oneShots.at(0).position, 0);
    EXPECT_EQ(StateOf(sound->audioSource_Merge).position, 0);
    EXPECT_GE(rec->audibleVoices(), 2);
}

TEST_F(SoundControllerTest, UnpauseSoundRestartsTheMusicOnlyInPlayWithMusicOnAndNoGameOverPanel) {
    enum class Screen { None, Playing, GameOver, Unloaded };
    struct Case {
        const char* name;
        bool musicOn;
        Screen screen;
        bool restarts;
    };
    const Case cases[] = {
        // Without a play screen (the title) the output resumes and the music goes on where it was.
        {"no play screen, music on", true, Screen::None, false},
        {"in play, music on", true, Screen::Playing, true},
        {"game over, music on", true, Screen::GameOver, false},
        {"play screen unloaded, music on", true, Screen::Unloaded, false},
        {"in play, music off", false, Screen::Playing, false},
        {"no play screen, music off", false, Screen::None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.screen != Screen::None) LoadGameScene(c.screen == Screen::GameOver);
        if (c.screen == Screen::Unloaded) {
            ASSERT_TRUE(SceneManager::UnloadScene("Scene_Game"));
        }
        SetSwitches(true, true, true);
        sound->PlayBgm(music);
        audio::Update(2);
        sound->PauseSound();
        SetSwitches(true, c.musicOn, true);
        rec->TakeEvents();

        sound->UnpauseSound();
        EXPECT_FALSE(audio::AudioListener::pause());
        const auto bgm = StateOf(sound->audioSource_Bgm);
        EXPECT_TRUE(bgm.playing);
        EXPECT_NEAR(bgm.position, c.restarts ? 0 : 2, 1e-9);
        EXPECT_EQ(EventKinds(), c.restarts ? (std::vector<Kind>{Kind::Unpause, Kind::Play}) : (std::vector<Kind>{Kind::Unpause}));

        if (SceneManager::GetSceneByName("Scene_Game")) SceneManager::UnloadScene("Scene_Game");
        CS_PlayController::PlayController = nullptr;
    }
}

TEST_F(SoundControllerTest, UnpauseAtGameOverResumesTheEffectsButLeavesTheStoppedMusicSilent) {
    LoadGameScene(true);
    sound->PlayBgm(music);
    sound->StopBgm();   // as the game-over chain does
    sound->playSE(crash);
    sound->PauseSound();
    sound->UnpauseSound();
    EXPECT_FALSE(sound->audioSource_Bgm->isPlaying());
    EXPECT_EQ(rec->audibleVoices(), 1);

    g_gameOverPanel->SetActive(false);   // a new game: the panel is gone
    sound->UnpauseSound();
    EXPECT_TRUE(sound->audioSource_Bgm->isPlaying());
    EXPECT_EQ(StateOf(sound->audioSource_Bgm).clip, "music");
}

// --- Haptics ---

TEST_F(SoundControllerTest, VibrationStopsTheRunningPatternFirstAndOnlyWithVibrationOn) {
    using haptics::Haptics;
    using HEvent = haptics::Recorder::Event;
    auto events = [] {
        std::vector<std::pair<HEvent::Kind, haptics::Preset>> list;
        for (const HEvent& e : Haptics::recorder().TakeEvents()) list.emplace_back(e.kind, e.preset);
        return list;
    };
    CS_VibrationController::instance->Vibration(haptics::Preset::Failure);
    EXPECT_EQ(Haptics::running(), haptics::Preset::Failure);
    CS_VibrationController::instance->Vibration(haptics::Preset::SoftImpact);
    EXPECT_EQ(Haptics::running(), haptics::Preset::SoftImpact) << "a new pattern cuts off the previous one";
    const std::vector<std::pair<HEvent::Kind, haptics::Preset>> expected = {
        {HEvent::Kind::Stop, haptics::Preset::SoftImpact}, {HEvent::Kind::Play, haptics::Preset::Failure},
        {HEvent::Kind::Stop, haptics::Preset::SoftImpact}, {HEvent::Kind::Play, haptics::Preset::SoftImpact}};
    EXPECT_EQ(events(), expected);

    CS_VibrationController::instance->Vibration(haptics::Preset::Failure);
    SetSwitches(true, true, false);
    CS_VibrationController::instance->Vibration(haptics::Preset::SoftImpact);
    events();
    EXPECT_EQ(Haptics::running(), haptics::Preset::Failure) << "with vibration off the running pattern plays on";
    CS_VibrationController::instance->Vibration(haptics::Preset::SoftImpact);
    EXPECT_TRUE(events().empty());
}

} // namespace
