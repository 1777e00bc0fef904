// The caption and name fonts: the rounded face for the Latin and Cyrillic languages (DejaVu Sans
// for a character it lacks, and in its place on a machine without it), the other scripts' own
// faces, every text of the table covered, and players' names drawn in whatever script they use.
#include "Script/LocalizedText.h"
#include "platform/data/DataTable.h"
#include "platform/render/RgbaImage.h"
#include "platform/ui/TextLayout.h"
#include "tests/text/TextFixture.h"

#include <SDL_ttf.h>

#include <filesystem>

namespace mb::texttest {
namespace {

using Fonts = TextFixture;

constexpr const char* kRoundedBold = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";

bool HaveRounded() { return std::filesystem::exists(kRoundedBold); }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

/// The characters of `text` that the font of their run does not have (drawn as boxes).
std::string Uncovered(const ui::TextLayoutRequest& request, const std::string& text) {
    std::string missing;
    for (const std::string& line : Lines(text)) {
        if (line.empty()) continue;
        for (const ui::TextRun& run : ui::LayoutRuns(request, line)) {
            TTF_Font* font = ui::FontRegistry::Instance().Get(run.font, request.pixelSize);
            if (!font) return "(no font " + run.font.path + ")";
            for (uint32_t cp : CodePoints(run.text))
                if (!Invisible(cp) && !TTF_GlyphIsProvided32(font, cp)) missing += " U+" + std::to_string(cp);
        }
    }
    return missing;
}

ui::TextLayoutRequest RequestFor(const ui::FontAsset& font, const std::string& code) {
    ui::TextLayoutRequest r;
    r.font = font;
    r.pixelSize = 26;
    r.script = TextScriptFor(code);
    r.direction = TextDirectionFor(code);
    return r;
}

TEST_F(Fonts, EachScriptDrawsInItsOwnFaceAndLatinAndCyrillicInTheRoundedOne) {
    const char* rounded = HaveRounded() ? "/comfortaa/Comfortaa-" : "/dejavu/DejaVuSans";
    const struct {
        const char* code;
        const char* file;
    } cases[] = {
        {"en", rounded},   {"de", rounded},   {"fr", rounded},       {"vi", rounded},
        {"id", rounded},   {"ru", rounded},   {"el", "/dejavu/DejaVuSans"}, {"jp", "/noto/NotoSansCJK"},
        {"ko", "/noto/NotoSansCJK"}, {"cn", "/noto/NotoSansCJK"}, {"th", "/tlwg/Loma"}, {"sa", "/kacst-one/KacstOne"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(LatinOrCyrillic(c.code), std::string(c.file) == rounded);
        const ui::FontAsset& bold = LanguageFont(c.code, true);
        const ui::FontAsset& regular = LanguageFont(c.code, false);
        EXPECT_NE(bold.path.find(c.file), std::string::npos) << bold.path;
        EXPECT_NE(regular.path.find(c.file), std::string::npos) << regular.path;
        EXPECT_NE(bold.path.find("Bold"), std::string::npos) << bold.path;
        EXPECT_EQ(regular.path.find("Bold"), std::string::npos) << regular.path;
        // The text binder tells bold from regular by name.
        EXPECT_NE(bold.name.find("_b"), std::string::npos) << bold.name;
        EXPECT_EQ(regular.name.find("_b"), std::string::npos) << regular.name;
        EXPECT_NE(ui::FontRegistry::Instance().Get(bold, 26), nullptr);
    }
}

TEST_F(Fonts, EveryLatinAndCyrillicTextOfTheTableDrawsInTheRoundedFaceWithoutBoxes) {
    UseRealTable();
    int cells = 0;
    for (const std::string& code : root_->all_LocaleCode) {
        if (!LatinOrCyrillic(code)) continue;
        ASSERT_TRUE(table_.HasColumn(code)) << code;
        for (bool bold : {true, false}) {
            const ui::FontAsset& font = LanguageFont(code, bold);
            const ui::TextLayoutRequest request = RequestFor(font, code);
            for (size_t row = 0; row < table_.RowCount(); ++row) {
                const data::DataRow cell = table_.RowAt(row);
                const std::string text = ui::WithLineBreaks(cell.Get(code));
                if (text.empty()) continue;
                ++cells;
                SCOPED_TRACE(code + " " + cell.Name() + ": " + text);
                EXPECT_EQ(Uncovered(request, text), "");
                // Drawn in the language's own face: the table needs no fallback.
                for (const std::string& line : Lines(text)) {
                    if (line.empty()) continue;
                    for (const ui::TextRun& run : ui::LayoutRuns(request, line)) EXPECT_EQ(run.font.path, font.path) << run.text;
                }
            }
        }
    }
    EXPECT_GT(cells, 12 * 2 * 50) << "the table's rows were read";
}

TEST_F(Fonts, ACharacterTheRoundedFaceLacksFallsBackToDejaVuAloneAndTheRestStaysRounded) {
    if (!HaveRounded()) GTEST_SKIP() << "fonts-comfortaa is not installed";
    const ui::FontAsset& font = LanguageFont("en", true);
    const ui::TextLayoutRequest request = RequestFor(font, "en");
    const std::string line = "Top \u2605 3 \u2713";   // a star and a check mark: not in the rounded face
    const std::vector<ui::TextRun> runs = ui::LayoutRuns(request, line);
    std::string inFallback, inRounded;
    for (const ui::TextRun& run : runs) {
        (run.fallback ? inFallback : inRounded) += run.text;
        if (run.fallback) {
            EXPECT_NE(run.font.path.find("DejaVuSans-Bold"), std::string::npos) << run.font.path;
        } else {
            EXPECT_EQ(run.font.path, font.path);
        }
    }
    EXPECT_NE(inFallback.find("\u2605"), std::string::npos);
    EXPECT_NE(inFallback.find("\u2713"), std::string::npos);
    EXPECT_NE(inRounded.find("Top"), std::string::npos);
    EXPECT_NE(inRounded.find('3'), std::string::npos);
    EXPECT_EQ(Uncovered(request, line), "");

    // The fallback characters take their place in the drawn line.
    ui::TextLayoutRequest drawn = request;
    drawn.text = "Top  3 ";
    const int without = ui::RasterizeText(drawn).width();
    drawn.text = line;
    EXPECT_GT(ui::RasterizeText(drawn).width(), without + 20);
}

TEST_F(Fonts, NamesInEveryScriptDrawWithoutBoxesThaiIncluded) {
    const struct {
        const char* script;
        const char* name;
        const char* drawnWith;   // a font file that draws part of it
    } names[] = {
        {"latin", "Zoë_Ł", "DejaVuSans"},       {"cyrillic", "Анна", "DejaVuSans"},
        {"greek", "Άννα", "DejaVuSans"},        {"hangul", "김민지", "NotoSansCJK"},
        {"kana", "さくら", "NotoSansCJK"},       {"han", "王小明", "NotoSansCJK"},
        {"thai", "สมชาย", "Loma"},              {"arabic", "محمد", "DejaVuSans"},
        {"mixed", "Ann สมชาย 김", "Loma"},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.script);
        ui::TextLayoutRequest request;
        request.font = NameFont();
        request.pixelSize = 30;
        request.text = n.name;
        EXPECT_EQ(Uncovered(request, n.name), "");
        bool used = false;
        for (const ui::TextRun& run : ui::LayoutRuns(request, n.name)) used |= run.font.path.find(n.drawnWith) != std::string::npos;
        EXPECT_TRUE(used) << n.drawnWith;
        const render::RgbaImage image = ui::RasterizeText(request);
        EXPECT_GT(image.CountOpaque(128), 40);
    }
}

// A face costs memory once open (a CJK one several MiB): a name in Latin letters opens only the
// face that draws it, and the CJK face waits for a name that needs it.
TEST_F(Fonts, AFallbackFaceOpensOnlyForTheCharactersThatNeedIt) {
    ui::TextLayoutRequest request;
    request.font = NameFont();
    request.pixelSize = 37;   // a size no other case draws at
    ui::FontRegistry& fonts = ui::FontRegistry::Instance();
    const int before = fonts.openCount();
    request.text = "Player_MNKRBNL6OC";
    EXPECT_GT(ui::RasterizeText(request).CountOpaque(128), 40);
    EXPECT_EQ(fonts.openCount(), before + 1) << "a Latin name opened a fallback face";
    request.text = "Ann 김민지";
    EXPECT_GT(ui::RasterizeText(request).CountOpaque(128), 40);
    EXPECT_EQ(fonts.openCount(), before + 2) << "the CJK face draws the Hangul";
}

TEST_F(Fonts, AMissingFontFileIsReportedOnceAndAPresentOneQuietly) {
    log::Capture capture;
    EXPECT_FALSE(FontFileReadable("/nonexistent/fonts/Rounded-Bold.ttf", "captions use DejaVu Sans"));
    EXPECT_TRUE(FontFileReadable("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "unused"));
    const std::vector<log::Line> lines = capture.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, log::Level::Warning);
    EXPECT_NE(lines[0].text.find("/nonexistent/fonts/Rounded-Bold.ttf"), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[0].text.find("captions use DejaVu Sans"), std::string::npos) << lines[0].text;
}

} // namespace
} // namespace mb::texttest
