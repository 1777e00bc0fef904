// Text elements: every script the game ships draws visible pixels with its font, shaping state is
// set per text, the cache is rebuilt only when what it shows changes, and wrapping stays in the rect.
#include "platform/render/RenderPass.h"
#include "platform/ui/Lookup.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"
#include "tests/data/TempFolder.h"
#include "tests/ui/UiFixture.h"

#include <filesystem>
#include <optional>

namespace mb::ui {
namespace {

const FontAsset kDejaVu{"DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0};
const FontAsset kDejaVuBold{"DejaVuSans_b", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 0};
const FontAsset kCjkJp{"NotoSansCJK_jp", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0};
const FontAsset kCjkKr{"NotoSansCJK_kr", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 1};
const FontAsset kCjkSc{"NotoSansCJK_sc", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2};
const FontAsset kCjkTcBold{"NotoSansCJK_tc_b", "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", 3};
const FontAsset kThai{"Loma", "/usr/share/fonts/opentype/tlwg/Loma.otf", 0};
const FontAsset kArabic{"KacstOne", "/usr/share/fonts/truetype/kacst-one/KacstOne.ttf", 0};

struct Sample {
    const char* label;
    const FontAsset* font;
    const char* script;
    TextDirection direction;
    const char* text;
};

const Sample kSamples[] = {
    {"latin", &kDejaVu, "Latn", TextDirection::LeftToRight, "Best Score: 12,345"},
    {"latin bold", &kDejaVuBold, "Latn", TextDirection::LeftToRight, "GAME OVER"},
    {"greek", &kDejaVu, "Grek", TextDirection::LeftToRight, "Καλή επιτυχία"},
    {"cyrillic", &kDejaVu, "Cyrl", TextDirection::LeftToRight, "Лучший счёт"},
    {"japanese", &kCjkJp, "Hani", TextDirection::LeftToRight, "ゲームオーバー 最高記録"},
    {"korean", &kCjkKr, "Hang", TextDirection::LeftToRight, "최고 점수 닉네임"},
    {"simplified chinese", &kCjkSc, "Hani", TextDirection::LeftToRight, "最高分数 排行榜"},
    {"traditional chinese bold", &kCjkTcBold, "Hani", TextDirection::LeftToRight, "最高分數 排行榜"},
    {"thai", &kThai, "Thai", TextDirection::LeftToRight, "คะแนนสูงสุด ที่นี่"},
    {"arabic", &kArabic, "Arab", TextDirection::RightToLeft, "أفضل نتيجة"},
};

using TextTest = UiFixture;

TEST_F(TextTest, EveryScriptDrawsVisiblePixelsInItsFont) {
    for (const Sample& s : kSamples) {
        ASSERT_TRUE(std::filesystem::exists(s.font->path)) << s.font->path;
        TextLayoutRequest r;
        r.text = s.text;
        r.font = *s.font;
        r.pixelSize = 32;
        r.script = s.script;
        r.direction = s.direction;
        render::RgbaImage image = RasterizeText(r);
        EXPECT_GT(image.width(), 32) << s.label;
        EXPECT_GT(image.CountOpaque(128), 60) << s.label;
    }
}

TEST_F(TextTest, ShapingJoinsArabicAndStacksThaiMarks) {
    // Joined Arabic letters take their connected forms, which changes the drawn width from the
    // same letters forced apart by zero-width non-joiners.
    TextLayoutRequest joined;
    joined.font = kArabic;
    joined.pixelSize = 40;
    joined.script = "Arab";
    joined.direction = TextDirection::RightToLeft;
    joined.text = "سلام";
    TextLayoutRequest apart = joined;
    apart.text = "س\u200Cل\u200Cا\u200Cم";
    EXPECT_NE(RasterizeText(joined).width(), RasterizeText(apart).width());

    // A Thai mark stacks over its consonant: it adds no advance of its own.
    TextLayoutRequest base;
    base.font = kThai;
    base.pixelSize = 40;
    base.script = "Thai";
    base.text = "ก";
    TextLayoutRequest marked = base;
    marked.text = "กี่";
    EXPECT_EQ(RasterizeText(base).width(), RasterizeText(marked).width());
    EXPECT_GT(RasterizeText(marked).CountOpaque(128), RasterizeText(base).CountOpaque(128));
}

TEST_F(TextTest, ASheetOfEveryScriptSavesAsAPngThatDecodesToThePixelsDrawn) {
    // Anti-aliased and outlined glyphs are where a lossy or channel-swapping encoder shows.
    constexpr int kRow = 64;
    render::RgbaImage sheet(720, kRow * static_cast<int>(std::size(kSamples)) + 24, Color::White());
    int y = 8;
    for (const Sample& s : kSamples) {
        TextLayoutRequest r;
        r.text = s.text;
        r.font = *s.font;
        r.pixelSize = 36;
        r.faceColor = Color::Hex(0x5A3A1E);
        r.outline = std::string(s.label).find("bold") != std::string::npos ? 2 : 0;
        r.outlineColor = Color::Hex(0xFFD27A);
        r.script = s.script;
        r.direction = s.direction;
        sheet.Draw(RasterizeText(r), 12, y);
        y += kRow;
    }
    // Every row got ink, so the comparison below is over drawn text and not a blank page.
    const render::Rgba8 paper = sheet.At(0, 0);
    for (size_t i = 0; i < std::size(kSamples); ++i) {
        int inked = 0;
        for (int row = 8 + kRow * static_cast<int>(i); row < 8 + kRow * static_cast<int>(i + 1); ++row)
            for (int x = 0; x < sheet.width(); ++x) inked += sheet.At(x, row) == paper ? 0 : 1;
        EXPECT_GT(inked, 60) << kSamples[i].label;
    }

    testing_support::TempFolder folder;
    const std::string file = (folder.Path() / "text-sample.png").string();
    ASSERT_TRUE(sheet.SavePng(file));
    const std::optional<render::RgbaImage> back = render::RgbaImage::LoadPng(file);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->width(), sheet.width());
    ASSERT_EQ(back->height(), sheet.height());
    EXPECT_TRUE(*back == sheet) << "the decoded picture differs from the one drawn";
}

TEST_F(TextTest, CacheIsRebuiltOnlyWhenWhatItShowsChanges) {
    auto* object = Box("txt_Score", {0, 0, 200, 60});
    auto* text = object->AddComponent<Text>();
    text->font = &kDejaVu;
    text->fontSize = 24;
    text->text = "Score";
    Frame();
    Frame();
    EXPECT_EQ(text->rebuildCount(), 1);
    ASSERT_NE(text->cachedImage(), nullptr);
    EXPECT_GT(text->cachedImage()->CountOpaque(128), 20);

    text->color.a = 0.5f;   // a fade draws the same texture
    Frame();
    EXPECT_EQ(text->rebuildCount(), 1);

    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    TextMaterial outline{"Font_Brown", Color::White(), Color::Black(), 2};
    const Change changes[] = {
        {"text", [&] { text->text = "Score 10"; }},
        {"font", [&] { text->font = &kDejaVuBold; }},
        {"size", [&] { text->fontSize = 30; }},
        {"colour", [&] { text->color = {1, 0, 0, 0.5f}; }},
        {"material", [&] { text->fontMaterial = &outline; }},
        {"rect width", [&] { object->GetComponent<RectTransform>()->sizeDelta.x = 120; }},
        {"direction", [&] { text->direction = TextDirection::RightToLeft; }},
    };
    int expected = 1;
    for (const Change& c : changes) {
        c.apply();
        Frame();
        EXPECT_EQ(text->rebuildCount(), ++expected) << c.name;
        Frame();
        EXPECT_EQ(text->rebuildCount(), expected) << c.name << " (second frame)";
    }
}

TEST_F(TextTest, WrapsInsideTheRectAndKeepsLineBreaks) {
    TextLayoutRequest r;
    r.font = kDejaVu;
    r.pixelSize = 20;
    r.wrapWidth = 120;
    r.text = "The quick brown fox jumps over the lazy dog";
    auto lines = WrapText(r);
    EXPECT_GT(lines.size(), 2u);
    for (const auto& line : lines) {
        EXPECT_FALSE(line.empty());
        EXPECT_NE(line.front(), ' ');
    }
    EXPECT_LE(RasterizeText(r).width(), 120);

    r.text = "ゲームオーバー最高記録ランキング";   // no spaces: breaks between characters
    r.font = kCjkJp;
    auto cjk = WrapText(r);
    EXPECT_GT(cjk.size(), 1u);
    EXPECT_LE(RasterizeText(r).width(), 120);

    r.wrapWidth = 0;
    r.text = "one\ntwo";
    EXPECT_EQ(WrapText(r), (std::vector<std::string>{"one", "two"}));
}

TEST_F(TextTest, BackslashNBreaksTheLineHoweverAndWheneverTheTextIsSet) {
    struct Case {
        const char* written;
        const char* shown;
    };
    const Case cases[] = {
        {"one\\ntwo", "one\ntwo"},
        {"a\\n\\nb", "a\n\nb"},
        {"end\\n", "end\n"},
        {"\\", "\\"},
        {"back\\slash", "back\\slash"},
        {"\\\\n", "\\\n"},   // the second backslash pairs with the n
        {"already\nbroken", "already\nbroken"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(WithLineBreaks(c.written), c.shown) << c.written;

    // Set straight on the element, with no binder: each new text is drawn on two lines, and the
    // lookup the driver reads reports what is drawn.
    auto* object = Box("text_ErrorMessage", {0, 0, 200, 120});
    auto* text = object->AddComponent<Text>();
    text->font = &kDejaVu;
    text->fontSize = 20;
    text->wrapping = false;
    auto* reference = Box("reference", {0, 200, 200, 120})->AddComponent<Text>();
    reference->font = &kDejaVu;
    reference->fontSize = 20;
    reference->wrapping = false;
    reference->text = "No network";
    Frame();
    const int oneLine = reference->cachedImage()->height();
    for (const char* written : {"No network\\nTry again", "Score not sent\\nRetry later", "A\\nB"}) {
        SCOPED_TRACE(written);
        text->text = written;
        reference->text = WithLineBreaks(written);
        Frame();
        ASSERT_NE(text->cachedImage(), nullptr);
        EXPECT_GT(text->cachedImage()->height(), oneLine * 3 / 2) << "two lines";
        EXPECT_TRUE(*text->cachedImage() == *reference->cachedImage()) << "drawn as a real line break";
        bool reported = false;
        for (const ShownText& shown : ShownTexts())
            if (shown.object == object) reported = shown.text == WithLineBreaks(written);
        EXPECT_TRUE(reported);
    }
}

TEST_F(TextTest, MissingFontIsLoggedOnceAndDrawsNothing) {
    FontAsset missing{"Nope_b", "/nonexistent/font.ttf", 0};
    auto* text = Box("txt", {0, 0, 100, 40})->AddComponent<Text>();
    text->font = &missing;
    text->text = "x";
    Frame();
    Frame();
    ASSERT_NE(text->cachedImage(), nullptr);
    EXPECT_TRUE(text->cachedImage()->empty());
    EXPECT_EQ(text->rebuildCount(), 1);
}

TEST_F(TextTest, DrawnTextLandsInsideItsRect) {
    auto* text = Box("txt_Title", {40, 100, 120, 50})->AddComponent<Text>();
    text->font = &kDejaVuBold;
    text->fontSize = 30;
    text->color = Color::White();
    text->text = "Hi";
    Frame();
    render::RgbaImage frame = renderer_->Capture();
    int inside = 0, outside = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            if (frame.At(x, y).r < 128) continue;
            (Rect{40, 100, 120, 50}.Contains({x + 0.5f, y + 0.5f}) ? inside : outside)++;
        }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
}

} // namespace
} // namespace mb::ui
