// Start-up: bound texts of the master interface that start in the first frame, while the code is
// still "en", are applied again once the saved record is read, so none stays in English.
#include "Script/CS_GameInstance.h"
#include "Script/CS_SceneController.h"
#include "Script/CS_TextBinder.h"
#include "platform/data/DataStore.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scenes/Fonts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace mb;
namespace fs = std::filesystem;

namespace {

// Each case writes a saved record, or removes it, and sets a device language before Boot builds a
// small master scene and runs it. The shown text, its font and the root's code are then compared
// with the expected language. SetUp points process-wide state (data folder, data store, log
// output) at this fixture, and TearDown puts it back. The record and the device language must be
// in place before Boot, because the first frame already uses them.
class StartupLanguage : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id plus test name keeps test processes running side by side out of each other's
        // folder; the removal below clears leftovers if an id comes round again.
        folder = fs::temp_directory_path() / ("mb-text-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        device::Device::Current().SetDataFolder(folder);
        store = std::make_unique<data::DataStore>(fs::path(MB_SOURCE_DIR) / "assets" / "data");
        // Services gets a bare pointer while the fixture keeps ownership, so TearDown must clear
        // it before the store is destroyed.
        Services::Get().dataStore = store.get();
        log::SetStderr(false);
    }
    void TearDown() override {
        // The engine goes first, while the store, the device settings and the folder it ran on are
        // still in place.
        engine.reset();
        Services::Get().dataStore = nullptr;
        device::Device::Current().ResetToDefaults();
        log::SetStderr(true);
        fs::remove_all(folder);
    }
    // A master scene with the root, the scene controller and one bound text shown from the start.
    void Boot(int frames) {
        // The new engine is built before the assignment drops an old one, so a caller that boots
        // twice resets `engine` first to keep the two from overlapping.
        engine = std::make_unique<engine::Engine>();
        engine::SceneManager::Register("Master", [this](engine::Scene& s) {
            engine::Object* canvas = s.CreateObject("canvas_Master");
            canvas->AddComponent<ui::Canvas>();
            canvas->AddComponent<ui::RectTransform>();
            engine::Object* label = canvas->CreateChild("text_Start");
            label->AddComponent<ui::RectTransform>();
            auto* text = label->AddComponent<ui::Text>();
            text->font = &LanguageFont("en", true);
            binder = label->AddComponent<CS_TextBinder>();
            binder->key = "Start";
            auto* root = s.CreateObject("CS_GameInstance")->AddComponent<CS_GameInstance>();
            FillLanguageFonts(*root);
            auto* controller = s.CreateObject("CS_SceneController")->AddComponent<CS_SceneController>();
            controller->canvas_Master = canvas;
        });
        engine::SceneManager::LoadScene("Master", engine::LoadMode::Single);
        for (int i = 0; i < frames; ++i) engine->RunFrame(1.0 / 60.0);
    }
    ui::Text& Shown() { return *binder->gameObject()->GetComponent<ui::Text>(); }

    fs::path folder;
    std::unique_ptr<data::DataStore> store;
    std::unique_ptr<engine::Engine> engine;
    // Owned by the scene and set while the scene is built, so it dangles once the engine is gone.
    CS_TextBinder* binder = nullptr;
};

TEST_F(StartupLanguage, TheMasterSceneTextsShowTheSavedLanguageAfterTheFirstFrame) {
    struct Case {
        const char* label;
        const char* storedCode;   // nullptr: no saved record
        const char* device;
        const char* shown;
    };
    // The last row shows the fallback: "zz" is no known language, so fr_FR decides and "fr" is
    // shown.
    const Case cases[] = {
        {"stored Korean on an English device", "ko", "en_US", "ko"},
        {"stored Arabic on a German device", "sa", "de_DE", "sa"},
        {"no record on a Thai device", nullptr, "th_TH", "th"},
        {"a stored code the game never wrote, on a French device", "zz", "fr_FR", "fr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // All cases share one folder. Without this, the Thai case, which writes no record, would
        // still find the "sa" record of the case before it.
        fs::remove(folder / "UserData_Common.json");
        if (c.storedCode)
            std::ofstream(folder / "UserData_Common.json") << R"({"LocaleCode":")" << c.storedCode << R"(","SoundOn":true})";
        device::Device::Current().SetLanguage(std::make_unique<device::FixedLanguage>(device::ParseLocale(c.device)));
        Boot(1);
        ASSERT_NE(binder, nullptr);
        EXPECT_EQ(CS_GameInstance::GameInstance->LocaleCode, c.shown);
        // The expected text is read from the real table, so rewording a translation does not break
        // the test.
        EXPECT_EQ(Shown().text, store->Get("TextTable").Get("Start", c.shown));
        EXPECT_EQ(Shown().font, &LanguageFont(c.shown, true));
        // Ends this case's engine before the next Boot; the cleared pointer lets the check after
        // Boot notice a scene that was never built.
        engine.reset();
        binder = nullptr;
    }
}

} // namespace
