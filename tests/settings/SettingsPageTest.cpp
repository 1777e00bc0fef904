// The settings and pause page on the real game scene: the switches follow and flip the saved
// flags with their side effects, the language list changes every bound text, and all of it is
// kept across a restart.
#include "tests/settings/SettingsFixture.h"

#include "Script/Game/CS_Sound_Controller.h"
#include "Script/UI/CS_Panel_Settings.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/Device.h"
#include "platform/ui/Dropdown.h"

using nlohmann::json;

namespace {

class SettingsPage : public SettingsFixture {};

TEST_F(SettingsPage, OpensFilledWithTheVersionSwitchesAndLanguages) {
    StartGameScene();
    Back();
    Frames(1);
    const json state = State();
    const json& page = state["settings"];
    ASSERT_TRUE(page["shown"]);
    EXPECT_EQ(page["version"], "Version : " + mb::device::Device::Current().AppVersion());
    for (const char* name : {"sound", "music", "vibration"}) {
        EXPECT_TRUE(page[name]["on"]) << name;
        EXPECT_EQ(page[name]["picture"], "on") << name;
    }
    const json& list = page["language"];
    ASSERT_EQ(list["options"].size(), 19u);
    EXPECT_EQ(list["options"][0], "English");
    EXPECT_EQ(list["options"][1], "한국어");
    EXPECT_EQ(list["code"], "en");
    EXPECT_EQ(list["caption"], "English");
    EXPECT_TRUE(Logged(state, "Local Code = en"));
}

TEST_F(SettingsPage, SwitchesFlipTheSavedFlagsWithTheirSideEffects) {
    StartGameScene();
    CS_Sound_Controller& sound = *CS_Sound_Controller::Sound_Controller;
    Back();
    Frames(1);
    ASSERT_TRUE(State()["audio"]["playing"]);

    // Sound off cuts the looping effect at once.
    sound.audioSource_SE_Loop->SetClip(sound.audioSource_Bgm->clip());
    sound.audioSource_SE_Loop->Play();
    Click("button_Sound");
    Frames(1);
    json state = State();
    EXPECT_FALSE(state["save"]["SoundOn"]);
    EXPECT_EQ(state["settings"]["sound"]["picture"], "off");
    EXPECT_FALSE(sound.audioSource_SE_Loop->isPlaying());

    Click("button_Music");
    Frames(1);
    state = State();
    EXPECT_FALSE(state["save"]["MusicOn"]);
    EXPECT_FALSE(state["audio"]["playing"]);
    EXPECT_EQ(state["settings"]["music"]["picture"], "off");

    // Music back on plays the clip the music source still holds.
    Click("button_Music");
    Frames(1);
    state = State();
    EXPECT_TRUE(state["save"]["MusicOn"]);
    EXPECT_TRUE(state["audio"]["playing"]);
    EXPECT_EQ(state["audio"]["music"], "bgm_Pahse_1_Default");

    Click("button_Vibration");
    Frames(1);
    state = State();
    EXPECT_FALSE(state["save"]["VibrationOn"]);
    EXPECT_EQ(state["settings"]["vibration"]["picture"], "off");
    EXPECT_TRUE(state["save"]["MusicOn"]) << "one switch touched another's flag";
}

TEST_F(SettingsPage, TheLanguageListChangesEveryTextAndIsKeptAcrossARestart) {
    StartGameScene();
    Back();
    Frames(1);
    Click("dropdown_Language");
    Frames(1);
    ASSERT_TRUE(State()["settings"]["language"]["expanded"]);
    Click("Item_de");
    Frames(1);
    json state = State();
    EXPECT_EQ(state["localeCode"], "de");
    EXPECT_EQ(state["save"]["LocaleCode"], "de");
    EXPECT_FALSE(state["settings"]["language"]["expanded"]);
    EXPECT_EQ(state["settings"]["language"]["caption"], "Deutsch");
    EXPECT_EQ(Text(state, "tmp_Pause"), "Pause");
    EXPECT_EQ(Text(state, "tmp_Sound"), "Soundeffekte");
    EXPECT_TRUE(Logged(state, "Click_ChangeLanguage"));
    Click("button_Sound");
    Frames(1);

    // A new run on the same device: the saved language and switch come back.
    Stop();
    StartGameScene();
    Back();
    Frames(1);
    state = State();
    EXPECT_EQ(state["localeCode"], "de");
    EXPECT_EQ(state["settings"]["language"]["code"], "de");
    EXPECT_EQ(state["settings"]["sound"]["picture"], "off");
    EXPECT_EQ(state["settings"]["music"]["picture"], "on");
    EXPECT_EQ(Text(state, "tmp_Music"), "Musik");
}

TEST_F(SettingsPage, ALanguageOutsideTheListLeavesTheFirstSelected) {
    StartGameScene();
    auto& page = *Play().panel_Pause->GetComponent<CS_Panel_Settings>();
    page.all_LocaleCode = {"ko", "de"};   // the scene may give its own list; the current "en" is not in it
    page.OpenThisPage();
    Frames(1);
    const json state = State();
    EXPECT_EQ(state["settings"]["language"]["value"], 0);
    EXPECT_EQ(state["localeCode"], "en") << "opening the page changed the language";
}

// Opening the page over the game-over panel must not bring back the music the chain stopped.
TEST_F(SettingsPage, OpeningOverTheGameOverPanelKeepsTheMusicStopped) {
    StartGameScene();
    ASSERT_TRUE(EndGameOnPanel());
    Frames(1);
    ASSERT_FALSE(State()["audio"]["playing"]);
    Play().panel_Pause->GetComponent<CS_Panel_Settings>()->OpenThisPage();
    Frames(1);
    const json state = State();
    EXPECT_TRUE(state["panels"]["pause"]);
    EXPECT_FALSE(state["audio"]["playing"]);
}

} // namespace
