// The single-line input field through real engine events: presses focus and unfocus it, typed
// text is filtered and cut at the limit by code points, Backspace removes one code point, text
// being composed shows but is not typed, Enter submits; the caret follows the text, and plain
// texts keep a typed backslash-n.
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Lookup.h"
#include "platform/ui/Text.h"
#include "tests/ui/UiFixture.h"

#include <string>
#include <vector>

namespace mb::ui {
namespace {

using Type = engine::InputEvent::Type;

const FontAsset kDejaVu{"DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0};

struct HookCall {
    bool active;
    Rect screen;
};
std::vector<HookCall> gHookCalls;
void RecordHook(bool active, Rect screen) { gHookCalls.push_back({active, screen}); }

class InputFieldTest : public UiFixture {
protected:
    static constexpr Rect kFieldRect{20, 20, 160, 40};
    static constexpr Vec2 kOnField{60, 40};
    static constexpr Vec2 kElsewhere{100, 300};

    void SetUp() override {
        UiFixture::SetUp();
        gHookCalls.clear();
        InputField::SetTextInputHook(&RecordHook);
        engine::Object* o = Box("input_NickName", kFieldRect);
        o->AddComponent<Image>();
        field_ = o->AddComponent<InputField>();
        field_->characterLimit = 20;
        field_->textComponent = Label(o, "text_NickName");
        field_->placeholder = Label(o, "text_Placeholder");
        field_->placeholder->text = "Enter a nickname";
        engine::Object* caret = Box("caret", {0, 10, 2, 20}, o);
        auto* mark = caret->AddComponent<Image>();
        mark->raycastTarget = false;
        field_->caret = mark;
        field_->onValueChanged = [this](const std::string& t) { changes_.push_back(t); };
        field_->onSubmit = [this](const std::string& t) { submits_.push_back(t); };
    }
    void TearDown() override {
        InputField::SetTextInputHook(nullptr);
        UiFixture::TearDown();
    }

    Text* Label(engine::Object* parent, const char* name) {
        auto* text = Box(name, {4, 0, 152, 40}, parent)->AddComponent<Text>();
        text->font = &kDejaVu;
        text->fontSize = 20;
        text->alignment = TextAlign::Left;
        text->wrapping = false;
        return text;
    }

    void Send(Type type, const std::string& text) {
        engine::InputEvent e;
        e.type = type;
        e.text = text;
        engine_->PostEvent(e);
        Frame();
    }
    void Typed(const std::string& text) { Send(Type::Text, text); }
    void Composing(const std::string& text) { Send(Type::Composition, text); }
    void Press(engine::Key key) {
        engine::InputEvent e;
        e.type = Type::KeyDown;
        e.key = key;
        engine_->PostEvent(e);
        Frame();
    }
    void Focus() {
        Tap(kOnField, kOnField);
        ASSERT_TRUE(field_->IsFocused());
    }
    std::string Shown(const char* objectName) {
        for (const ShownText& shown : ShownTexts())
            if (shown.object->name() == objectName) return shown.text;
        return "(not shown)";
    }

    InputField* field_ = nullptr;
    std::vector<std::string> changes_, submits_;
};

TEST_F(InputFieldTest, PressOnTheFieldFocusesItAndAPressElsewhereTakesTheFocusAway) {
    Typed("lost");
    EXPECT_EQ(field_->text, "") << "nothing is typed into a field without the focus";

    Tap(kOnField, kOnField);
    EXPECT_TRUE(field_->IsFocused());
    EXPECT_EQ(InputField::Focused(), field_);
    ASSERT_EQ(gHookCalls.size(), 1u);
    EXPECT_TRUE(gHookCalls[0].active);
    EXPECT_EQ(gHookCalls[0].screen.x, kFieldRect.x);
    EXPECT_EQ(gHookCalls[0].screen.y, kFieldRect.y);
    EXPECT_EQ(gHookCalls[0].screen.w, kFieldRect.w);
    EXPECT_EQ(gHookCalls[0].screen.h, kFieldRect.h);
    Typed("Kim");
    EXPECT_EQ(field_->text, "Kim");

    // On empty screen: nothing takes the press, the field still lets go.
    Post(Type::PointerDown, kElsewhere);
    Frame();
    EXPECT_FALSE(field_->IsFocused());
    ASSERT_EQ(gHookCalls.size(), 2u);
    EXPECT_FALSE(gHookCalls[1].active);
    Post(Type::PointerUp, kElsewhere);
    Frame();
    Typed("!");
    EXPECT_EQ(field_->text, "Kim");

    // On a button: the button clicks and the field lets go.
    int clicks = 0;
    auto* buttonObject = Box("Click_ChangeNickName", {20, 100, 160, 40});
    buttonObject->AddComponent<Image>();
    buttonObject->AddComponent<Button>()->onClick = [&] { ++clicks; };
    Focus();
    Tap({100, 120}, {100, 120});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(field_->IsFocused());

    // Hidden while focused (the panel closes): the focus and the window's text input go with it.
    Focus();
    gHookCalls.clear();
    field_->gameObject()->SetActive(false);
    EXPECT_FALSE(field_->IsFocused());
    ASSERT_EQ(gHookCalls.size(), 1u);
    EXPECT_FALSE(gHookCalls[0].active);
    Typed("x");
    EXPECT_EQ(field_->text, "Kim");
}

TEST_F(InputFieldTest, TypedTextIsFilteredAndCutAtTwentyCharacters) {
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        std::string text;
    };
    const std::string korean20 = "가나다라마바사아자차카타파하거너더러머버";
    const Case cases[] = {
        {"ascii", {"Player", " ", "One"}, "Player One"},
        {"korean cut at 20 syllables", {korean20 + "서어저"}, korean20},
        {"an emoji counts two, as the ranking's rules count names", {"😀😀😀😀😀😀", "🎉🎉🎉🎉🎉"}, "😀😀😀😀😀😀🎉🎉🎉🎉"},
        {"an emoji that would pass the limit is left out", {"1234567890123456789", "😀", "x"}, "1234567890123456789x"},
        {"mixed, cut inside the second piece", {"abc가나다😀", "12345678901234567"}, "abc가나다😀123456789012"},
        {"full field takes nothing more", {"12345678901234567890", "x", "가"}, "12345678901234567890"},
        {"newline, tab, DEL and C0 refused", {"a\nb\tc\rd\x7f" "e\x01\x1b" "f"}, "abcdef"},
        {"C1 and line separators refused", {"x\xc2\x85y\xc2\x9fz\xe2\x80\xa8w\xe2\x80\xa9v"}, "xyzwv"},
        {"malformed UTF-8 dropped", {"a\xff" "b\xc0\xaf" "c\xed\xa0\x80" "d\xf4\x90\x80\x80" "e\xe4\xb8"}, "abcde"},
        {"a refused piece does not count", {"\n\n\n", "ok"}, "ok"},
        {"typed backslash-n stays", {"a\\nb"}, "a\\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field_->text.clear();
        Focus();
        for (const std::string& piece : c.pieces) Typed(piece);
        EXPECT_EQ(field_->text, c.text);
        EXPECT_LE(Utf16Length(field_->text), 20u);
        EXPECT_TRUE(IsWellFormedUtf8(field_->text));
        EXPECT_EQ(Shown("text_NickName"), c.text) << "the label shows the text as typed";
    }
}

TEST_F(InputFieldTest, BackspaceRemovesTheLastCodePoint) {
    Focus();
    Typed("a가😀");
    changes_.clear();
    const char* after[] = {"a가", "a", "", ""};
    for (const char* want : after) {
        Press(engine::Key::Backspace);
        EXPECT_EQ(field_->text, want);
    }
    EXPECT_EQ(changes_, (std::vector<std::string>{"a가", "a", ""})) << "no change on an empty field";
    EXPECT_EQ(Shown("text_Placeholder"), "Enter a nickname") << "the placeholder is back";
    EXPECT_EQ(Shown("text_NickName"), "");

    // Text set by code beyond the limit: typing adds nothing, Backspace still edits it.
    field_->text = "1234567890123456789012";
    Typed("x");
    EXPECT_EQ(field_->text, "1234567890123456789012");
    Press(engine::Key::Backspace);
    EXPECT_EQ(field_->text, "123456789012345678901");
    // A stray byte set by code goes alone.
    field_->text = "ab\xe4\xb8";
    Press(engine::Key::Backspace);
    EXPECT_EQ(field_->text, "ab\xe4");
}

TEST_F(InputFieldTest, CompositionShowsAfterTheTextButIsNotTypedUntilCommitted) {
    Focus();
    Typed("김");
    Composing("ㅁ");
    EXPECT_EQ(field_->text, "김");
    EXPECT_EQ(field_->compositionText(), "ㅁ");
    EXPECT_EQ(Shown("text_NickName"), "김ㅁ");
    Composing("미");
    EXPECT_EQ(Shown("text_NickName"), "김미");
    Press(engine::Key::Backspace);
    EXPECT_EQ(field_->text, "김") << "Backspace belongs to the input method while composing";
    Press(engine::Key::Enter);
    EXPECT_TRUE(submits_.empty()) << "Enter commits the composition first";
    Typed("미");
    EXPECT_EQ(field_->text, "김미");
    EXPECT_EQ(field_->compositionText(), "");
    EXPECT_EQ(changes_, (std::vector<std::string>{"김", "김미"}));

    // The placeholder hides while only a composition shows; control characters never show.
    field_->text.clear();
    Composing("ㅎ\n");
    EXPECT_EQ(Shown("text_NickName"), "ㅎ");
    EXPECT_EQ(Shown("text_Placeholder"), "(not shown)");
    // Letting go drops the composition.
    Tap(kElsewhere, kElsewhere);
    EXPECT_EQ(field_->compositionText(), "");
    EXPECT_EQ(field_->text, "");
    EXPECT_EQ(Shown("text_Placeholder"), "Enter a nickname");
}

TEST_F(InputFieldTest, EnterSubmitsTheTextAndLetsGoOfTheFocus) {
    Focus();
    Typed("Mina");
    Press(engine::Key::Enter);
    EXPECT_EQ(submits_, std::vector<std::string>{"Mina"});
    EXPECT_FALSE(field_->IsFocused());
    Press(engine::Key::Enter);
    EXPECT_EQ(submits_.size(), 1u) << "an unfocused field submits nothing";
}

TEST_F(InputFieldTest, CaretFollowsTheEndOfTheTextWhileFocused) {
    const auto caretX = [&] { return field_->caret->gameObject()->GetComponent<RectTransform>()->screenRect().x; };
    Frame();
    EXPECT_FALSE(field_->caret->enabled()) << "no caret without the focus";
    Focus();
    EXPECT_TRUE(field_->caret->enabled());
    const float empty = caretX();
    EXPECT_NEAR(empty, kFieldRect.x + 4, 1) << "at the start of the text area";
    Typed("Mi");
    const float two = caretX();
    EXPECT_GT(two, empty + 10);
    Typed("na");
    EXPECT_GT(caretX(), two + 10);
    Press(engine::Key::Backspace);
    Press(engine::Key::Backspace);
    EXPECT_NEAR(caretX(), two, 0.5f);
    Tap(kElsewhere, kElsewhere);
    EXPECT_FALSE(field_->caret->enabled());
}

TEST_F(InputFieldTest, PlainTextKeepsABackslashNThatTableTextsTurnIntoALineBreak) {
    Text* table = Label(canvasObject_, "text_Table");
    table->text = "Kim\\nLee";
    Focus();
    Typed("Kim\\nLee");
    EXPECT_EQ(Shown("text_Table"), "Kim\nLee");
    EXPECT_EQ(Shown("text_NickName"), "Kim\\nLee");
    Text* name = field_->textComponent.get();
    ASSERT_NE(table->cachedImage(), nullptr);
    ASSERT_NE(name->cachedImage(), nullptr);
    EXPECT_GT(table->cachedImage()->height(), name->cachedImage()->height() * 3 / 2) << "the name draws on one line";
}

} // namespace
} // namespace mb::ui
