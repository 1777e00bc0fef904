// The nickname and update panels as the master interface builds them, on the real text table:
// hidden at start, their rows bound, the backdrop taking every press, and a name typed through
// presses and text events fitting the field at phone and desktop screen sizes.
#include "Script/LocalizedText.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Lookup.h"
#include "scenes/AccountUi.h"
#include "tests/text/TextFixture.h"

#include <map>

namespace mb::texttest {
namespace {

using Type = engine::InputEvent::Type;

class AccountPanel : public TextFixture {
protected:
    void SetUp() override {
        TextFixture::SetUp();
        UseRealTable();
        canvas_->referenceResolution = {1080, 1920};
        canvas_->matchWidthOrHeight = 0.5f;
        // Drawn under the panels: a press that reaches it went through a backdrop.
        auto* under = Box("Click_Under", {0, 0, 200, 400});
        under->AddComponent<ui::Image>();
        under->AddComponent<ui::Button>()->onClick = [this] { ++underClicks_; };
        nick_ = BuildNickNamePanel(canvasObject_);
        update_ = BuildUpdatePanel(canvasObject_);
        Frame();
    }

    void Show(engine::Object* panel, const std::string& language) {
        root_->LocaleCode = language;
        panel->SetActive(true);
        Frame();   // the binders start
    }
    std::map<std::string, std::string> Texts() {
        std::map<std::string, std::string> texts;
        for (const ui::ShownText& shown : ui::ShownTexts()) texts.emplace(shown.object->name(), shown.text);
        return texts;
    }
    Rect RectOf(const std::string& name) {
        return engine::FindObject(name)->GetComponent<ui::RectTransform>()->screenRect();
    }
    static Vec2 Centre(Rect r) { return {r.x + r.w / 2, r.y + r.h / 2}; }
    void Typed(const std::string& text) {
        engine::InputEvent e;
        e.type = Type::Text;
        e.text = text;
        engine_->PostEvent(e);
        Frame();
    }

    NickNamePanel nick_{};
    engine::Object* update_ = nullptr;
    int underClicks_ = 0;
};

TEST_F(AccountPanel, PanelsStartHiddenAndShowTheirRowsInTheLanguage) {
    EXPECT_FALSE(nick_.panel->activeInHierarchy());
    EXPECT_FALSE(update_->activeInHierarchy());
    EXPECT_EQ(nick_.panel->name(), "panel_NickNameInput");
    EXPECT_EQ(nick_.input->characterLimit, 20);
    EXPECT_EQ(ui::FindButton("Click_ChangeNickName"), nullptr) << "hidden buttons cannot be clicked";

    for (const char* language : {"en", "ko"}) {
        SCOPED_TRACE(language);
        Show(nick_.panel, language);
        Show(update_, language);
        RefreshAllTextBinders();
        EXPECT_NE(ui::FindButton("Click_ChangeNickName"), nullptr);
        EXPECT_NE(ui::FindButton("Click_Update"), nullptr);
        const auto texts = Texts();
        const std::pair<const char*, const char*> rows[] = {
            {"text_NickNameTitle", "NickNameTitle"}, {"text_NickNameMessage", "NickNameMessage"},
            {"text_NickNamePlaceholder", "NickNameInput"}, {"text_Confirm", "Confirm"},
            {"text_UpdateTitle", "UpdateTitle"}, {"text_UpdateMessage", "UpdateMessage"}, {"text_Update", "Update"},
        };
        for (const auto& [object, key] : rows) {
            ASSERT_TRUE(texts.count(object)) << object;
            EXPECT_EQ(texts.at(object), ui::WithLineBreaks(GetLocalizedText(key))) << object;
            EXPECT_FALSE(texts.at(object).empty()) << object;
        }
        EXPECT_EQ(texts.at("text_NickName"), "");
        nick_.panel->SetActive(false);
        update_->SetActive(false);
    }
}

TEST_F(AccountPanel, AKoreanNameTypedThroughPressesFitsTheFieldAtEveryScreenSize) {
    const std::string typed = "가나다라마바사아자차카타파하거너더러머버서어저";   // 23 syllables
    const std::string kept = "가나다라마바사아자차카타파하거너더러머버";
    const std::pair<int, int> sizes[] = {{540, 960}, {1080, 1920}, {1280, 720}};
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        renderer_->ResizeHeadless(w, h);
        nick_.input->text.clear();
        Show(nick_.panel, "ko");

        // Every part of the card is on screen.
        const Rect card = RectOf("image_NickNameCard");
        EXPECT_GE(card.x, 0);
        EXPECT_GE(card.y, 0);
        EXPECT_LE(card.x + card.w, w);
        EXPECT_LE(card.y + card.h, h);

        Tap(Centre(RectOf("input_NickName")), Centre(RectOf("input_NickName")));
        ASSERT_TRUE(nick_.input->IsFocused());
        Typed(typed);
        EXPECT_EQ(nick_.input->text, kept);
        EXPECT_EQ(Texts().at("text_NickName"), kept);

        // The name and the caret stay inside the field.
        const Rect field = RectOf("input_NickName");
        const ui::Text* name = nick_.input->textComponent.get();
        ASSERT_NE(name->cachedImage(), nullptr);
        const Rect area = RectOf("text_NickName");
        EXPECT_LE(name->cachedImage()->width(), area.w + 1);
        EXPECT_LE(name->cachedImage()->height(), field.h);
        const Rect caret = RectOf("image_NickNameCaret");
        EXPECT_GT(caret.x, area.x + area.w / 2);
        EXPECT_LE(caret.x + caret.w, field.x + field.w);

        // A press on the backdrop outside the card takes the focus and reaches nothing below.
        Tap({2, 2}, {2, 2});
        EXPECT_FALSE(nick_.input->IsFocused());
        EXPECT_EQ(underClicks_, 0);
        nick_.panel->SetActive(false);
    }
}

TEST_F(AccountPanel, ATypedBackslashNStaysThroughALanguageRefresh) {
    Show(nick_.panel, "en");
    Tap(Centre(RectOf("input_NickName")), Centre(RectOf("input_NickName")));
    Typed("Kim\\nLee");
    RefreshAllTextBinders();
    Frame();
    EXPECT_EQ(nick_.input->text, "Kim\\nLee");
    EXPECT_EQ(Texts().at("text_NickName"), "Kim\\nLee");
}

} // namespace
} // namespace mb::texttest
