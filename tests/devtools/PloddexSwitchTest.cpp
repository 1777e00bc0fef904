// The test build's play-controls switch outside the play screen: it flips the value and its own
// look only, until a game scene loaded by the scene switch is listed; then the play controls
// follow it.
#include "tests/scenes/MasterFixture.h"

#include "Script/Game/CS_PlayController.h"
#include "Script/Ploddex/CS_Panel_PloddexCheat.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Text.h"

using namespace mb;
using namespace mb::engine;
using namespace scenes_test;

namespace {

class PloddexSwitch : public MasterFixture {
protected:
    void SetUp() override {
        MasterFixture::SetUp();
        buildGameExtras = [](Scene& s) {
            auto* play = s.CreateObject("CS_PlayController")->AddComponent<CS_PlayController>();
            play->panel_Main = s.CreateObject("panel_Main");
        };
    }
    /// The switch on an object of the master scene, as no scene builds it, with the look of "off".
    CS_Panel_PloddexCheat& MakeSwitch() {
        Scene* master = SceneManager::GetSceneByName("Master");
        Object* o = master->CreateObject("panel_Ploddex");
        auto* panel = o->AddComponent<CS_Panel_PloddexCheat>();
        panel->panel_Ploddex = o;
        Object* button = o->CreateChild("Button_UI_OnOff");
        button->AddComponent<ui::Image>()->color = Color{0, 0, 0, 1};
        panel->Button_UI_OnOff = button;
        panel->Button_UI_OnOff_Text = button->CreateChild("Button_UI_OnOff_Text")->AddComponent<ui::Text>();
        panel->Button_UI_OnOff_Text->text = "UI Off";
        return *panel;
    }
    static Color ButtonColor(CS_Panel_PloddexCheat& panel) { return panel.Button_UI_OnOff->GetComponent<ui::Image>()->color; }
};

TEST_F(PloddexSwitch, OutsideTheGameSceneOnlyTheSwitchChanges) {
    Boot();
    Root().UI_OnOff = false;
    CS_Panel_PloddexCheat& panel = MakeSwitch();
    InFrame([&] { panel.Click_UI_OnOff(); });
    EXPECT_TRUE(Root().UI_OnOff);
    EXPECT_EQ(panel.Button_UI_OnOff_Text->text, "UI On");
    EXPECT_EQ(panel.Button_UI_OnOff_Text->color, (Color{0, 0, 0, 1}));
    EXPECT_EQ(ButtonColor(panel), (Color{1, 1, 1, 1}));

    // A game scene that the scene switch did not list is not the play screen of the switch.
    SceneManager::LoadScene("Scene_Game", LoadMode::Additive);
    Frames(2);
    ASSERT_TRUE(CS_PlayController::PlayController);
    ASSERT_TRUE(Controller().list_LoadedSceneName.empty());
    Object* main = CS_PlayController::PlayController->panel_Main.get();
    InFrame([&] { panel.Click_UI_OnOff(); });
    EXPECT_FALSE(Root().UI_OnOff);
    EXPECT_EQ(panel.Button_UI_OnOff_Text->text, "UI Off");
    EXPECT_EQ(panel.Button_UI_OnOff_Text->color, (Color{1, 1, 1, 1}));
    EXPECT_EQ(ButtonColor(panel), (Color{0, 0, 0, 1}));
    EXPECT_TRUE(main->activeSelf()) << "the play controls of an unlisted scene stay as they are";
}

TEST_F(PloddexSwitch, OnTheListedGameSceneThePlayControlsFollow) {
    Boot();
    CS_Panel_PloddexCheat& panel = MakeSwitch();
    Controller().LoadGame();
    Frames(70);
    ASSERT_TRUE(CS_PlayController::PlayController);
    Object* main = CS_PlayController::PlayController->panel_Main.get();
    const bool start = Root().UI_OnOff;
    for (int press = 1; press <= 2; ++press) {
        InFrame([&] { panel.Click_UI_OnOff(); });
        const bool value = press == 1 ? !start : start;
        EXPECT_EQ(Root().UI_OnOff, value);
        EXPECT_EQ(main->activeSelf(), value);
    }
}

} // namespace
