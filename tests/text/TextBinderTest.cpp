// The text binder: fonts and styles by name across many language changes, the key and
// backslash-n rules, applying on start, codes that are not one of the 19, and the re-apply of
// every binder of both user interfaces.
#include "Script/LocalizedText.h"
#include "tests/text/TextFixture.h"

namespace mb::texttest {
namespace {

using TextBinder = TextFixture;

// Languages in an order that crosses every font family, with codes the tables do not know.
const char* const kLanguageChanges[] = {"ko", "sa", "en", "th", "jp", "ru", "xx", "cn", "", "tw", "EN", "el", "vi"};

// Position of `code` in the root's language list, or that of "en" when the list lacks it. The font
// and style arrays share this order, so one index serves them all: "xx" and "" both give the
// English entries.
int Expected(const CS_GameInstance& root, const std::string& code) {
    int i = root.LocaleIndex(code);
    return i >= 0 ? i : root.LocaleIndex("en");
}

// The same binders live through the whole list of languages, so each Refresh starts from the font
// and material the previous language left. Weight and style must survive that, including the steps
// through unknown codes.
TEST_F(TextBinder, BoldKeepsBoldAndItsColourRegularStaysRegularAcrossLanguageChanges) {
    struct Case {
        const char* label;
        bool bold;
        const ui::TextMaterial* startMaterial;
        const std::vector<const ui::TextMaterial*>* family;   // the style array the bold text stays in
    };
    // Some rows start from Korean or Thai materials to show that a style is recognised from any
    // language's version, not just the English one. A bold text with no material joins the default
    // style.
    const Case cases[] = {
        {"bold default", true, &LanguageStyle("en", TextStyle::Default), &root_->tmpMTL_Default},
        {"bold without material", true, nullptr, &root_->tmpMTL_Default},
        {"bold brown", true, &LanguageStyle("en", TextStyle::Brown), &root_->tmpMTL_Brown},
        {"bold dark red", true, &LanguageStyle("ko", TextStyle::DarkRed), &root_->tmpMTL_DarkRed},
        {"bold green", true, &LanguageStyle("th", TextStyle::Green), &root_->tmpMTL_Green},
        {"regular", false, nullptr, nullptr},
        {"regular with a brown look", false, &LanguageStyle("en", TextStyle::Brown), nullptr},
    };
    std::vector<CS_TextBinder*> binders;
    for (const Case& c : cases) binders.push_back(BoundText(c.label, "Title", c.bold, c.startMaterial));
    // Lets every binder start once, before the loop refreshes them by hand.
    Frame();

    for (const char* code : kLanguageChanges) {
        root_->LocaleCode = code;
        const auto i = static_cast<size_t>(Expected(*root_, code));
        for (size_t k = 0; k < binders.size(); ++k) {
            const Case& c = cases[k];
            SCOPED_TRACE(std::string(c.label) + " in \"" + code + "\"");
            binders[k]->Refresh();
            ui::Text& text = TextOf(binders[k]);
            EXPECT_EQ(text.font, c.bold ? root_->font_Bold[i] : root_->font_Medium[i]);
            // Checks the weight by font name as well, which would catch a regular font placed in
            // the bold array.
            EXPECT_EQ(text.font->name.find("_b") != std::string::npos, c.bold);
            if (c.bold) {
                EXPECT_EQ(text.fontMaterial, (*c.family)[i]);
            } else {
                EXPECT_EQ(text.fontMaterial, c.startMaterial) << "a regular text gets no material";
            }
            // "en" comes right after "sa" in the list, so this also proves that the direction is
            // set back and does not stick.
            EXPECT_EQ(text.direction, std::string(code) == "sa" ? ui::TextDirection::RightToLeft
                                                                : ui::TextDirection::LeftToRight);
        }
    }
}

TEST_F(TextBinder, KeysLineBreaksAndOwnTexts) {
    struct Case {
        const char* label;
        const char* key;
        const char* ownText;
        const char* code;
        const char* shown;
    };
    // In these literals "\\n" is two characters, a backslash and an n, as a table cell holds them,
    // while "\n" is a real break. So "a\\nb" goes in with four characters and "a\nb" comes out
    // with three.
    const Case cases[] = {
        {"keyed", "Title", "placeholder", "en", "Title"},
        {"keyed in Korean", "Title", "placeholder", "ko", "제목"},
        {"backslash-n in a cell", "Two", "", "en", "line one\nline two"},
        {"backslash-n in Korean", "Two", "", "ko", "첫 줄\n둘째 줄"},
        {"blank key keeps its text", "", "own text", "ko", "own text"},
        {"white-space key keeps its text", " \t ", "a\\nb", "en", "a\nb"},
        {"two breaks in a row", "", "a\\n\\nb\\n", "en", "a\n\nb\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        root_->LocaleCode = c.code;
        CS_TextBinder* binder = BoundText(c.label, c.key);
        // Set after binding and before the only Refresh: a keyed row must overwrite it, a blank or
        // white-space key must keep it.
        TextOf(binder).text = c.ownText;
        binder->Refresh();
        EXPECT_EQ(TextOf(binder).text, c.shown);
        EXPECT_EQ(TextOf(binder).font, &LanguageFont(c.code, false)) << "blank keys still get the language's font";
    }
    // Only binders turn the sequence into a line break; the lookup gives the cell as stored.
    root_->LocaleCode = "en";
    EXPECT_EQ(GetLocalizedText("Two"), "line one\\nline two");
}

TEST_F(TextBinder, AppliesWhenItStartsAndHiddenOnesWaitUntilShown) {
    root_->LocaleCode = "ko";
    CS_TextBinder* shown = BoundText("shown", "Title");
    engine::Object* panel = Box("panel", {0, 0, 200, 200});
    // The panel is switched off before the binder is added, so the binder has no chance to start
    // in the first frame.
    panel->SetActive(false);
    CS_TextBinder* hidden = BoundText("hidden", "Title", false, nullptr, panel);
    Frame();
    EXPECT_EQ(TextOf(shown).text, "제목");
    EXPECT_EQ(TextOf(hidden).text, "");
    panel->SetActive(true);
    Frame();
    EXPECT_EQ(TextOf(hidden).text, "제목");
}

TEST_F(TextBinder, WithoutATextElementItLogsOneErrorAndChangesNothing) {
    // Capturing begins before the frame, since the error is logged when the binder starts.
    log::Capture capture;
    engine::Object* o = Box("no text", {0, 0, 10, 10});
    auto* binder = o->AddComponent<CS_TextBinder>();
    binder->key = "Title";
    Frame();
    int errors = 0;
    for (auto& line : capture.Lines()) errors += line.level == log::Level::Error;
    EXPECT_EQ(errors, 1);
}

// The two text elements sit on different objects, so a binder that ignored its given element would
// fill `own` instead. The bold Japanese font shows that the weight is taken from the given element
// too.
TEST_F(TextBinder, UsesTheTextElementItIsGivenElseTheOneOnItsObject) {
    engine::Object* label = Box("label", {0, 0, 100, 40});
    auto* target = label->AddComponent<ui::Text>();
    target->font = &LanguageFont("en", true);
    engine::Object* holder = Box("holder", {0, 0, 100, 40});
    auto* own = holder->AddComponent<ui::Text>();
    auto* binder = holder->AddComponent<CS_TextBinder>();
    binder->key = "Title";
    binder->textComponent = target;
    root_->LocaleCode = "jp";
    Frame();
    EXPECT_EQ(target->text, "タイトル");
    EXPECT_EQ(target->font, &LanguageFont("jp", true));
    EXPECT_EQ(own->text, "");
}

// Three binders sit under the master canvas, two of them in a hidden panel, and a fourth sits
// under the game canvas. One call must reach all four, yet the logged count covers the master ones
// only.
TEST_F(TextBinder, RefreshAllAppliesHiddenBindersOfBothInterfacesAndCountsTheMasterOnes) {
    engine::Object* panel = Box("panel", {0, 0, 200, 200});
    panel->SetActive(false);
    CS_TextBinder* visible = BoundText("visible", "Title", true, &LanguageStyle("en", TextStyle::Green));
    CS_TextBinder* hidden = BoundText("hidden", "Title", false, nullptr, panel);
    CS_TextBinder* deeper = BoundText("deeper", "Two", false, nullptr, Box("inner", {0, 0, 50, 50}, panel));

    engine::Object* gameCanvas = Make("canvas_Game");
    gameCanvas->AddComponent<ui::Canvas>();
    engine::Object* gamePanel = gameCanvas->CreateChild("panel_Pause", false);
    gamePanel->AddComponent<ui::RectTransform>();
    CS_TextBinder* inGame = BoundText("in game", "Title", false, nullptr, gamePanel);
    // The controller's object is inactive, so its own callbacks do not run and the static pointer
    // has to be set by hand.
    auto* play = Hidden("CS_PlayController")->AddComponent<CS_PlayController>();
    CS_PlayController::PlayController = play;
    play->canvas_Game = gameCanvas;
    Frame();

    // Starts after the frame, so the count line can only come from the call below.
    log::Capture capture;
    root_->LocaleCode = "ru";
    RefreshAllTextBinders();
    EXPECT_TRUE(capture.Contains("textBinders Count in Master Scene = 3"));
    for (CS_TextBinder* b : {visible, hidden, inGame}) EXPECT_EQ(TextOf(b).text, "Заголовок");
    // Only the font is compared here, because the fixture table has no Russian text for "Two".
    EXPECT_EQ(TextOf(deeper).font, &LanguageFont("ru", false));
    EXPECT_EQ(TextOf(visible).fontMaterial, &LanguageStyle("ru", TextStyle::Green));

    // Outside the game scene only the master interface is applied.
    CS_PlayController::PlayController = nullptr;
    root_->LocaleCode = "ko";
    RefreshAllTextBinders();
    EXPECT_EQ(TextOf(hidden).text, "제목");
    // Still the Russian text from the first call: the game canvas is reached through the play
    // controller, which is now null.
    EXPECT_EQ(TextOf(inGame).text, "Заголовок");
}

// Text and font fall back differently: an unknown code gives an empty text but the English font.
// Each case looks the key up twice, directly and through Refresh, and still expects a single
// warning.
TEST_F(TextBinder, MissingRowsAndColumnsGiveEmptyTextAndOneWarning) {
    struct Case {
        const char* label;
        const char* key;
        const char* code;
    };
    const Case cases[] = {{"missing row", "NoSuchRow", "en"}, {"missing column", "Title", "xx"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh capture for each case, so the first case's warning is not counted in the second.
        log::Capture capture;
        root_->LocaleCode = c.code;
        EXPECT_EQ(GetLocalizedText(c.key), "");
        CS_TextBinder* binder = BoundText(c.label, c.key);
        // A leftover text shows that a failed lookup clears the element instead of leaving it
        // alone.
        TextOf(binder).text = "was here";
        binder->Refresh();
        EXPECT_EQ(TextOf(binder).text, "");
        EXPECT_EQ(TextOf(binder).font, &LanguageFont("en", false));
        int warnings = 0;
        for (auto& line : capture.Lines()) warnings += line.level == log::Level::Warning;
        EXPECT_EQ(warnings, 1);
    }
    // With no root there is no table to ask, and the lookup gives an empty text. This comes last
    // because the cases above need the root.
    CS_GameInstance::GameInstance = nullptr;
    EXPECT_EQ(GetLocalizedText("Title"), "");
}

// Uses no fixture, so no root is set up here, yet fonts and styles can still be looked up by code.
TEST(FontIndex, CodesThatAreNotAmongTheNineteenUseEnglishFontsAndStyles) {
    // Without a root there is nothing to index.
    EXPECT_EQ(FontIndexFor("en"), -1);
    // Codes must match exactly: "EN" differs in case and "ko_KR" carries a region, so both count
    // as unknown. Addresses are compared, so the very same English asset must come back, not an
    // equal one.
    for (const char* code : {"xx", "", "EN", "ko_KR", "zh"}) {
        EXPECT_EQ(&LanguageFont(code, true), &LanguageFont("en", true)) << code;
        EXPECT_EQ(&LanguageStyle(code, TextStyle::Brown), &LanguageStyle("en", TextStyle::Brown)) << code;
    }
}

} // namespace
} // namespace mb::texttest
