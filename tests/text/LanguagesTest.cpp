// Every one of the 19 languages drawn through its binder with its own font: the table's texts
// come out as visible pixels, every character is in the font that draws it (Latin words in an
// Arabic line use the fallback), and numbers inside an Arabic line keep their reading order.
// The sheet of all 19 is written to the build folder as text-19.png for a look by eye.
#include "Script/LocalizedText.h"
#include "platform/render/RgbaImage.h"
#include "platform/ui/TextLayout.h"
#include "tests/text/TextFixture.h"

#include <SDL_ttf.h>

namespace mb::texttest {
namespace {

using Languages = TextFixture;

TEST_F(Languages, EachOfTheNineteenDrawsInItsOwnFontWithEveryCharacterCovered) {
    UseRealTable();
    const ui::FontAsset latin{"DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0};
    const int kRowHeight = 150, kSheetWidth = 1000;
    render::RgbaImage sheet(kSheetWidth, kRowHeight * static_cast<int>(root_->all_LocaleCode.size()), Color::Hex(0xfff4e0));

    CS_TextBinder* title = BoundText("title", "ScoreFail", true, &LanguageStyle("en", TextStyle::Brown));
    CS_TextBinder* line = BoundText("line", "");
    TextOf(line).color = Color::Hex(0x3a2a1a);
    for (size_t i = 0; i < root_->all_LocaleCode.size(); ++i) {
        const std::string code = root_->all_LocaleCode[i];
        SCOPED_TRACE(code);
        root_->LocaleCode = code;
        TextOf(line).text = FormatText(GetLocalizedText("BeatUserPercent"), {"87"});
        title->Refresh();
        line->Refresh();
        ASSERT_EQ(TextOf(title).font, root_->font_Bold[i]);
        ASSERT_EQ(TextOf(line).font, root_->font_Medium[i]);
        ASSERT_FALSE(TextOf(title).text.empty());
        ASSERT_NE(TextOf(title).text.find('\n'), std::string::npos) << "the cell's backslash-n became a break";

        int y = kRowHeight * static_cast<int>(i);
        for (CS_TextBinder* b : {title, line}) {
            ui::Text& text = TextOf(b);
            text.fontSize = 26;
            text.Rebuild(kSheetWidth - 20, 1);
            const render::RgbaImage* image = text.cachedImage();
            ASSERT_NE(image, nullptr);
            EXPECT_GT(image->CountOpaque(128), 150) << text.text;
            sheet.Draw(*image, 10, y + 4);
            y += image->height();

            // Every character is in the font its run is drawn with.
            ui::TextLayoutRequest request;
            request.font = *text.font;
            request.pixelSize = 26;
            request.script = text.script;
            request.direction = text.direction;
            size_t start = 0;
            while (start <= text.text.size()) {
                size_t end = text.text.find('\n', start);
                if (end == std::string::npos) end = text.text.size();
                for (const ui::TextRun& run : ui::LayoutRuns(request, text.text.substr(start, end - start))) {
                    // Only the Arabic face hands characters to a fallback here: Latin to DejaVu Sans.
                    if (run.fallback) {
                        EXPECT_EQ(code, "sa") << run.text;
                        EXPECT_NE(run.font.path.find(latin.path.substr(0, latin.path.size() - 4)), std::string::npos);
                    } else {
                        EXPECT_EQ(run.font.path, text.font->path);
                    }
                    TTF_Font* font = ui::FontRegistry::Instance().Get(run.font, 26);
                    ASSERT_NE(font, nullptr);
                    for (uint32_t cp : CodePoints(run.text)) {
                        if (Invisible(cp)) continue;
                        EXPECT_TRUE(TTF_GlyphIsProvided32(font, cp)) << "U+" << std::hex << cp << " in " << run.text;
                    }
                }
                start = end + 1;
            }
        }
    }
    EXPECT_TRUE(sheet.SavePng(std::string(MB_BINARY_DIR) + "/text-19.png"));
}

TEST_F(Languages, NumbersAndLatinWordsInAnArabicLineKeepTheirOrderAndGetAFontThatHasThem) {
    const ui::FontAsset& arabic = LanguageFont("sa", false);
    ui::TextLayoutRequest r;
    r.font = arabic;
    r.pixelSize = 30;
    r.script = "Arab";
    r.direction = ui::TextDirection::RightToLeft;

    // Logical order: word A, the number, a Latin word, word B. Read right to left, so the visual
    // order from the left is B, the Latin word, the number, A — and "123" and "OK" stay unreversed.
    const std::string a = "النتيجة", b = "أفضل";
    const std::vector<ui::TextRun> runs = ui::LayoutRuns(r, a + " 123 OK " + b);
    std::string visual;
    int latin = -1, number = -1, first = -1, last = -1;
    for (size_t i = 0; i < runs.size(); ++i) {
        visual += "[" + runs[i].text + "]";
        if (runs[i].text.find("OK") != std::string::npos) latin = static_cast<int>(i);
        if (runs[i].text.find("123") != std::string::npos) number = static_cast<int>(i);
        if (runs[i].text.find(b) != std::string::npos) first = static_cast<int>(i);
        if (runs[i].text.find(a) != std::string::npos) last = static_cast<int>(i);
    }
    SCOPED_TRACE(visual);
    ASSERT_GE(latin, 0);
    ASSERT_GE(number, 0);
    EXPECT_LT(first, latin);
    EXPECT_LT(latin, number) << "in a right-to-left line the later Latin word sits left of the number";
    EXPECT_LT(number, last);
    EXPECT_EQ(runs[static_cast<size_t>(number)].direction, ui::TextDirection::LeftToRight);
    EXPECT_TRUE(runs[static_cast<size_t>(latin)].fallback) << "the Arabic font has no Latin letters";
    EXPECT_FALSE(runs[static_cast<size_t>(number)].fallback) << "it has digits";
    EXPECT_EQ(runs[static_cast<size_t>(last)].direction, ui::TextDirection::RightToLeft);

    // A score alone in an Arabic text (a blank-key binder keeps it) still reads left to right.
    const std::vector<ui::TextRun> score = ui::LayoutRuns(r, "12,345");
    ASSERT_EQ(score.size(), 1u);
    EXPECT_EQ(score[0].direction, ui::TextDirection::LeftToRight);

    // A plain left-to-right line is drawn whole, as before.
    ui::TextLayoutRequest plain;
    plain.font = LanguageFont("en", false);
    plain.pixelSize = 30;
    EXPECT_EQ(ui::LayoutRuns(plain, "Best 123").size(), 1u);

    // The mixed line draws wider than its Arabic words alone, so the Latin word is not lost.
    r.text = a + " " + b;
    const int arabicOnly = ui::RasterizeText(r).width();
    r.text = a + " 123 OK " + b;
    const render::RgbaImage mixed = ui::RasterizeText(r);
    EXPECT_GT(mixed.width(), arabicOnly + 40);
    EXPECT_GT(mixed.CountOpaque(128), 100);

    // For a look by eye: the mixed line and the table's Arabic line with a number, large.
    r.pixelSize = 56;
    r.faceColor = Color::Hex(0x3a2a1a);
    render::RgbaImage sheet(900, 200, Color::Hex(0xfff4e0));
    sheet.Draw(ui::RasterizeText(r), 10, 10);
    r.text = "وصلت إلى 87٪ من أعلى نتيجة! (OK)";
    sheet.Draw(ui::RasterizeText(r), 10, 100);
    EXPECT_TRUE(sheet.SavePng(std::string(MB_BINARY_DIR) + "/text-bidi.png"));
}

} // namespace
} // namespace mb::texttest
