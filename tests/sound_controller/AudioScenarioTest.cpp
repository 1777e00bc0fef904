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

} // namespace
