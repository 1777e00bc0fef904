// The game's own scene table: the master scene hands its fade image to the scene controller,
// and its title music, and "Scene_Title" is loadable, so both switches are complete in the
// game itself.
#include "Script/CS_SceneController.h"
#include "Script/Game/CS_Sound_Controller.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/ui/Image.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace mb;
using namespace mb::engine;

namespace {

TEST(MasterWiring, TheMasterFadeImageFadesAndTheTitleSceneLoads) {
    const auto folder = std::filesystem::temp_directory_path() / ("mb-scenes-wiring-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    device::Device::Current().SetDataFolder(folder);
    log::SetStderr(false);
    {
        Engine engine;
        RegisterAllScenes();
        SceneManager::LoadScene("Scene_Master", LoadMode::Single);
        for (int i = 0; i < 3; ++i) engine.RunFrame(1.0 / 60);
        ASSERT_TRUE(CS_SceneController::SceneController);
        CS_SceneController& controller = *CS_SceneController::SceneController;
        ASSERT_TRUE(controller.image_FadeOut);
        EXPECT_EQ(controller.image_FadeOut->name(), "image_FadeOut");
        ASSERT_NE(controller.image_FadeOut->GetComponent<ui::Image>(), nullptr);
        EXPECT_FALSE(controller.image_FadeOut->activeSelf());

        controller.FadeOut(1);
        EXPECT_TRUE(controller.image_FadeOut->activeSelf());
        EXPECT_EQ(controller.image_FadeOut->GetComponent<ui::Image>()->color, (Color{0, 0, 0, 1}));

        controller.LoadTitle();
        for (int i = 0; i < 8; ++i) engine.RunFrame(1.0 / 60);
        ASSERT_NE(SceneManager::GetActiveScene(), nullptr);
        EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Scene_Title");
        EXPECT_EQ(controller.list_LoadedSceneName, std::vector<std::string>{"Scene_Title"});
        // The title music is the master's own clip, handed to the music source by the switch.
        ASSERT_TRUE(controller.clip_TitleMusic);
        ASSERT_TRUE(CS_Sound_Controller::Sound_Controller);
        ASSERT_TRUE(CS_Sound_Controller::Sound_Controller->audioSource_Bgm);
        EXPECT_EQ(CS_Sound_Controller::Sound_Controller->audioSource_Bgm->clip(), controller.clip_TitleMusic);
    }
    device::Device::Current().ResetToDefaults();
    log::SetStderr(true);
    std::filesystem::remove_all(folder);
}

} // namespace
