// The consent gate as a new Korean player meets it: a fresh device in Korean gets the popup with
// its texts, ticks both boxes with the pointer and reaches the game; the consent is kept. The
// popup's texts exist in every language.
#include "tests/settings/SettingsFixture.h"

#include "Script/CS_AgreementPopup.h"
#include "Script/LocalizedText.h"
#include "platform/device/Device.h"

#include <fstream>

using nlohmann::json;

namespace {

class ConsentGate : public SettingsFixture {
protected:
    // Runs frames until the popup shows or the game scene loads.
    json WaitForGateOrGame() {
        json state;
        for (int i = 0; i < 600; ++i) {
            Frames(1);
            state = State();
            if (state["agreement"]["shown"] == true || CS_PlayController::PlayController) break;
        }
        return state;
    }
};

TEST_F(ConsentGate, AKoreanPlayerOnAFreshDeviceAgreesAndReachesTheGame) {
    Start({"--lang", "ko_KR"});
    json state = WaitForGateOrGame();
    ASSERT_TRUE(state["agreement"]["shown"]) << "no consent popup for a new Korean player";
    ASSERT_FALSE(CS_PlayController::PlayController);
    EXPECT_EQ(Text(state, "text_AgreementTitle"), GetLocalizedText("AgreementTitle"));
    EXPECT_FALSE(Text(state, "text_AgreementMessage").empty());
    EXPECT_TRUE(Has(state["objects"], "Click_Check_Privacy"));
    EXPECT_TRUE(Has(state["objects"], "Click_Check_Service"));

    // Ticking and unticking one box does nothing else.
    Tap("Click_Check_Privacy");
    EXPECT_TRUE(State()["agreement"]["privacy"]);
    Tap("Click_Check_Privacy");
    state = State();
    EXPECT_FALSE(state["agreement"]["privacy"]);
    EXPECT_TRUE(state["agreement"]["shown"]);

    Tap("Click_Check_Service");
    Tap("Click_Check_Privacy");
    state = State();
    EXPECT_FALSE(state["agreement"]["shown"]);
    EXPECT_TRUE(state["save"]["b_Agreement"]);
    for (int i = 0; i < 400 && !CS_PlayController::PlayController; ++i) Frames(1);
    ASSERT_TRUE(CS_PlayController::PlayController) << "agreeing did not lead into the game";

    // The next start goes straight to the game.
    Stop();
    Start({"--lang", "ko_KR"});
    state = WaitForGateOrGame();
    EXPECT_FALSE(state["agreement"]["shown"]);
    EXPECT_TRUE(CS_PlayController::PlayController);
}

TEST_F(ConsentGate, ThePopupHasItsTextsInEveryLanguage) {
    Start();
    WaitForGateOrGame();
    Send({{"op", "agreementPopup"}});
    for (const std::string& code : LocaleCodes()) {
        SCOPED_TRACE(code);
        CS_GameInstance::GameInstance->LocaleCode = code;
        RefreshAllTextBinders();
        Frames(1);
        const json state = State();
        for (const char* key : {"AgreementTitle", "AgreementMessage", "AgreePrivacy", "AgreeTerms", "PrivacyPolicy",
                                "TermsOfService"}) {
            const std::string expected = GetLocalizedText(key);
            EXPECT_FALSE(expected.empty()) << key;
            bool shown = false;
            for (const auto& [name, text] : state["texts"].items()) shown = shown || text == expected;
            EXPECT_TRUE(shown) << key << " is not on screen";
        }
    }
}

// The policy links come from the settings file: only a web address is handed to the device.
TEST_F(ConsentGate, ThePolicyLinksOpenOnlyWebAddressesFromTheSettings) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path settings = folder / "links.json";
    std::ofstream(settings) << R"({"links": {"privacyUrl": "https://policy.example/privacy", "termsUrl": "file:///etc/passwd"}})";
    Start({"--settings", settings.string(), "--lang", "ko_KR"});
    ASSERT_TRUE(WaitForGateOrGame()["agreement"]["shown"]);
    auto* opener = dynamic_cast<mb::device::RecordingUrlOpener*>(&mb::device::Device::Current().GetUrlOpener());
    ASSERT_NE(opener, nullptr);
    const size_t before = opener->Calls().size();
    Tap("Click_OpenPrivacyPolicy");
    Tap("Click_OpenTermsOfService");
    const json state = State();
    ASSERT_EQ(opener->Calls().size(), before + 1);
    EXPECT_EQ(opener->Calls().back(), "https://policy.example/privacy");
    int warnings = 0;
    for (const auto& line : state["log"])
        warnings += line["level"] == "warning" && line["text"].get<std::string>().find("links.termsUrl") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(state["agreement"]["shown"]) << "a link press moved past the gate";
    EXPECT_FALSE(state["agreement"]["privacy"]);
}

} // namespace
