// The error popup as the master interface builds it: each code's message and caption, the
// loading panel hidden, the button closing (and for "ScoreFail" retrying), a later code replacing
// an earlier one, and a hidden popup refusing a second press.
#include "Script/LocalizedText.h"
#include "Script/UI/CS_UI_ErrorMessagePopup.h"
#include "scenes/MasterUi.h"
#include "platform/ui/Button.h"
#include "platform/ui/Lookup.h"
#include "tests/text/TextFixture.h"

namespace mb::texttest {
namespace {

class ErrorPopup : public TextFixture {
protected:
    void SetUp() override {
        TextFixture::SetUp();
        ui_ = BuildMasterUi(*scene_);
        sceneController_->canvas_Master = ui_.canvas_Master;
        sceneController_->panel_Loading = ui_.panel_Loading;
        popup_ = ui_.errorMessagePopup;
        ASSERT_NE(popup_, nullptr);
        Frame();
    }
    bool Showing() const { return popup_->gameObject()->activeInHierarchy(); }
    std::string Message() const { return popup_->text_ErrorMessage->text; }
    std::string Caption() const { return popup_->text_Button->text; }

    MasterUi ui_;
    CS_UI_ErrorMessagePopup* popup_ = nullptr;
};

TEST_F(ErrorPopup, StartsHiddenAndEachCodeShowsItsTextAndCaption) {
    EXPECT_FALSE(Showing());
    struct Case {
        const char* code;
        const char* code_language;
        const char* message;
        const char* caption;
    };
    const Case cases[] = {
        {"NetworkError", "en", "No network", "OK"},
        {"WrongNickName", "en", "Type a name", "OK"},
        {"ScoreFail", "en", "Score not sent", "Retry"},
        {"ScoreFail", "ko", "점수 전송 실패", "다시 시도"},
        {"NetworkError", "ko", "네트워크 없음", "확인"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " in " + c.code_language);
        root_->LocaleCode = c.code_language;
        ui_.panel_Loading->SetActive(true);
        popup_->refreshMessage(c.code);
        EXPECT_TRUE(Showing());
        EXPECT_FALSE(ui_.panel_Loading->activeSelf()) << "the loading panel is hidden";
        EXPECT_EQ(popup_->string_ErrorCode, c.code);
        EXPECT_EQ(Message(), c.message);
        EXPECT_EQ(Caption(), c.caption);
    }
}

TEST_F(ErrorPopup, TheButtonClosesAndLogsTheCode) {
    for (const char* code : {"NetworkError", "WrongNickName", "ScoreFail"}) {
        SCOPED_TRACE(code);
        log::Capture capture;
        popup_->refreshMessage(code);
        Frame();
        ASSERT_TRUE(ui::PressButton("Click_Button_OK"));
        EXPECT_FALSE(Showing());
        EXPECT_TRUE(capture.Contains(std::string("Confirm : ") + code));
    }
}

TEST_F(ErrorPopup, ALaterCodeReplacesTheEarlierOneAndAHiddenPopupTakesNoSecondPress) {
    popup_->refreshMessage("ScoreFail");
    popup_->refreshMessage("NetworkError");
    EXPECT_EQ(Caption(), "OK");
    EXPECT_EQ(Message(), "No network");
    Frame();
    log::Capture capture;
    popup_->Click_Button_OK();
    popup_->Click_Button_OK();
    EXPECT_EQ(capture.Count("Confirm : NetworkError"), 1);
    EXPECT_FALSE(ui::PressButton("Click_Button_OK")) << "a hidden button takes no press";
}

TEST_F(ErrorPopup, ItsTextsTakeTheLanguagesFontsWhenTheBindersAreApplied) {
    root_->LocaleCode = "ko";
    RefreshAllTextBinders();
    EXPECT_EQ(popup_->text_ErrorMessage->font, &LanguageFont("ko", false));
    EXPECT_EQ(popup_->text_Button->font, &LanguageFont("ko", true));
    popup_->refreshMessage("ScoreFail");
    Frame();
    EXPECT_EQ(Caption(), "다시 시도");
    EXPECT_EQ(popup_->text_Button->font, &LanguageFont("ko", true));
}

} // namespace
} // namespace mb::texttest
