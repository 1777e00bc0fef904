// The driver's "audio" and "haptics" state through a whole headless run: the master scene's
// sources are there at their volumes, and music, effects, the pause and haptic presets show up
// in the state once each.
#include "tests/scenarios/DriverFixture.h"

#include "Script/CS_VibrationController.h"
#include "Script/Game/CS_Sound_Controller.h"
#include "platform/audio/Audio.h"
#include "platform/audio/Recorder.h"
#include "scenes/sound/SoundBank.h"
#include "tests/sound_controller/SoundTestScene.h"

using nlohmann::json;

namespace {

using AudioScenario = DriverFixture;

TEST_F(AudioScenario, DriverStateShowsMusicEffectsPauseAndHapticsOnce) {
    Start();
    Frames(12);   // the master scene is up and the saved record (all switches on) is read
    json state = State();
    for (const char* name : {"audioSource_Bgm", "audioSource_SE", "audioSource_Merge", "audioSource_SE_Loop"})
        EXPECT_TRUE(Has(state["objects"], name)) << name;
    ASSERT_TRUE(state["save"]["SoundOn"].get<bool>() && state["save"]["MusicOn"].get<bool>() &&
                state["save"]["VibrationOn"].get<bool>());
    ASSERT_TRUE(CS_Sound_Controller::Sound_Controller);
    ASSERT_TRUE(CS_VibrationController::instance);
    EXPECT_FALSE(state["audio"]["paused"].get<bool>());

    const mb::sound::SoundBank& bank = mb::sound::Sounds();
    CS_Sound_Controller& sound = *CS_Sound_Controller::Sound_Controller;
    sound.PlayBgm(bank.InGameMusic);
    sound.playSE(bank.BubbleCrash);
    sound.playSE_Merge(bank.BubblePop);
    CS_VibrationController::instance->Vibration(mb::haptics::Preset::SoftImpact);

    // The scene's volumes, as the device is given them.
    std::map<std::string, float> volumes;
    for (const auto& e : mb::audio::recorder()->events()) volumes[e.label] = e.volume;
    EXPECT_FLOAT_EQ(volumes["audioSource_Bgm"], soundtest::kMusicVolume);
    EXPECT_FLOAT_EQ(volumes["audioSource_SE"], soundtest::kEffectsVolume);
    EXPECT_FLOAT_EQ(volumes["audioSource_Merge"], soundtest::kEffectsVolume);

    Frames(1);
    state = State();
    EXPECT_EQ(state["audio"]["music"], bank.InGameMusic->name());
    EXPECT_TRUE(state["audio"]["playing"].get<bool>());
    EXPECT_EQ(state["audio"]["effects"], json::array({bank.BubbleCrash->name(), bank.BubblePop->name()}));
    EXPECT_EQ(state["haptics"], json::array({"SoftImpact"}));

    sound.PauseSound();
    state = State();
    EXPECT_TRUE(state["audio"]["paused"].get<bool>());
    EXPECT_TRUE(state["audio"]["playing"].get<bool>()) << "a paused source still holds its place";
    EXPECT_EQ(state["audio"]["effects"], json::array()) << "effects are reported once";
    EXPECT_EQ(state["haptics"], json::array());
    bool logged = false;
    for (const auto& line : state["log"]) logged = logged || line["text"] == "Sound Paused At : 0";
    EXPECT_TRUE(logged);

    sound.StopBgm();
    sound.PlayBgm(nullptr);   // as a scene switch leaves the music source
    state = State();
    EXPECT_TRUE(state["audio"]["music"].is_null());
    EXPECT_FALSE(state["audio"]["playing"].get<bool>());
}

// The audio pause ends the same way everywhere; only on the play screen does the music start over.
TEST_F(AudioScenario, UnpauseSoundRestartsTheMusicOnlyWithAGameScene) {
    using Kind = mb::audio::Recorder::Event::Kind;
    Start();
    Frames(12);   // the master scene is up; the first game is not loaded yet
    ASSERT_FALSE(Has(State()["scenes"], "Scene_Game"));
    ASSERT_TRUE(CS_Sound_Controller::Sound_Controller);
    CS_Sound_Controller& sound = *CS_Sound_Controller::Sound_Controller;
    const mb::sound::SoundBank& bank = mb::sound::Sounds();
    mb::audio::Recorder& rec = *mb::audio::recorder();
    auto bgmPosition = [&] { return rec.StateByLabel("audioSource_Bgm")->position; };
    auto restarted = [&] {
        bool unpaused = false, played = false;
        for (const auto& e : rec.TakeEvents()) {
            unpaused = unpaused || e.kind == Kind::Unpause;
            played = played || (unpaused && e.kind == Kind::Play && e.label == "audioSource_Bgm");
        }
        EXPECT_TRUE(unpaused) << "the output was resumed";
        return played;
    };

    struct Case {
        const char* name;
        const mb::audio::ClipPtr& music;
        bool gameScene;
    };
    const Case cases[] = {{"no game scene", bank.TitleMusic, false}, {"game scene", bank.InGameMusic, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.gameScene) {
            for (int i = 0; i < 60 && State()["activeScene"] != "Scene_Game"; ++i) Frames(10);
            ASSERT_EQ(State()["activeScene"], "Scene_Game");
        }
        // Kept short: the first game loads about a second after start.
        sound.PlayBgm(c.music);
        Frames(10);
        const double before = bgmPosition();
        ASSERT_GT(before, 0.1);
        sound.PauseSound();
        Frames(5);
        ASSERT_EQ(Has(State()["scenes"], "Scene_Game"), c.gameScene);
        EXPECT_TRUE(State()["audio"]["paused"].get<bool>());
        rec.TakeEvents();

        sound.UnpauseSound();
        EXPECT_EQ(restarted(), c.gameScene);
        EXPECT_NEAR(bgmPosition(), c.gameScene ? 0 : before, 1e-6) << "start over, or go on where it was";
        const json state = State();
        EXPECT_FALSE(state["audio"]["paused"].get<bool>());
        EXPECT_TRUE(state["audio"]["playing"].get<bool>());
        EXPECT_EQ(state["audio"]["music"], c.music->name());
    }
}

} // namespace
