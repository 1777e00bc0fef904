// Best fit: a text too long for its rect is drawn at the largest size that fits (no wider, no
// taller once it wraps, no word of a spaced script broken), never below its minimum; one that
// fits keeps its size; the fit is worked out again only when what it shows or its rect changes.
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"
#include "tests/text/TextFixture.h"

namespace mb::texttest {
namespace {

using BestFit = TextFixture;

// The drawn lines joined by spaces, and the text with its line breaks as spaces: the same when
// every break fell on a space or a line break.
std::string Rejoined(const ui::Text& text) {
    std::string joined;
    for (const std::string& line : ui::WrapText(text.builtRequest())) joined += (joined.empty() ? "" : " ") + line;
    return joined;
}
std::string Unbroken(const ui::Text& text) {
    std::string s = text.shownText();
    for (char& c : s)
        if (c == '\n') c = ' ';
    return s;
}

TEST_F(BestFit, TextsShrinkUntilTheyFitTheirRectAndNoFurther) {
    const struct {
        const char* name;
        const char* text;
        Rect rect;
        float size;
        bool wrapping, shrinks;
    } cases[] = {
        {"a short label keeps its size", "OK", {0, 0, 190, 60}, 36, true, false},
        {"a long word in a narrow button", "Поделиться", {0, 0, 150, 48}, 36, true, true},
        {"a long word that may not wrap", "Продолжить", {0, 0, 150, 60}, 40, false, true},
        {"a sentence wraps at spaces, then shrinks to the height", "Вы набрали 87% от лучшего счёта!", {0, 0, 190, 70}, 30, true, true},
        {"a table line break counts", "Nicht\\ngesendet", {0, 0, 190, 50}, 30, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* text = Box(c.name, c.rect)->AddComponent<ui::Text>();
        text->font = &LanguageFont("ru", true);
        text->fontMaterial = &LanguageStyle("ru", TextStyle::Default);   // a rim: the fit counts it
        text->fontSize = c.size;
        text->wrapping = c.wrapping;
        text->script = "Cyrl";
        text->text = c.text;
        text->bestFit = true;
        Frame();
        const render::RgbaImage* image = text->cachedImage();
        ASSERT_NE(image, nullptr);
        ASSERT_FALSE(image->empty());
        EXPECT_LE(image->width(), c.rect.w);
        if (ui::WrapText(text->builtRequest()).size() > 1) {
            EXPECT_LE(image->height(), c.rect.h);
        }
        EXPECT_EQ(Rejoined(*text), Unbroken(*text)) << "no word was broken";
        const int full = static_cast<int>(c.size);
        if (c.shrinks) {
            EXPECT_LT(text->builtRequest().pixelSize, full);
            // One pixel larger would not have fitted.
            ui::TextLayoutRequest larger = text->builtRequest();
            larger.pixelSize += 1;
            ui::TextLayoutInfo info;
            const render::RgbaImage big = ui::RasterizeText(larger, &info);
            EXPECT_TRUE(big.width() > c.rect.w || (info.lines > 1 && big.height() > c.rect.h) || info.brokeInsideWord)
                << "fitted at " << text->builtRequest().pixelSize << " px";
        } else {
            EXPECT_EQ(text->builtRequest().pixelSize, full);
        }
        EXPECT_GE(text->builtRequest().pixelSize, static_cast<int>(text->bestFitMinSize));
    }
}

TEST_F(BestFit, OffItOverflowsAndAtItsMinimumItStopsShrinking) {
    auto* off = Box("off", {0, 0, 100, 40})->AddComponent<ui::Text>();
    auto* floor = Box("floor", {0, 50, 20, 40})->AddComponent<ui::Text>();
    for (ui::Text* t : {off, floor}) {
        t->font = &LanguageFont("en", true);
        t->fontSize = 36;
        t->wrapping = false;
        t->text = "Weekly Ranking";
    }
    floor->bestFit = true;
    floor->bestFitMinSize = 12;
    Frame();
    EXPECT_EQ(off->builtRequest().pixelSize, 36);
    EXPECT_GT(off->cachedImage()->width(), 100);
    EXPECT_EQ(floor->builtRequest().pixelSize, 12) << "no size fits 20 px; the minimum is drawn";
    EXPECT_FALSE(floor->cachedImage()->empty());
}

TEST_F(BestFit, TheFitIsWorkedOutAgainOnlyWhenTheTextOrItsRectChanges) {
    engine::Object* box = Box("caption", {0, 0, 120, 48});
    auto* text = box->AddComponent<ui::Text>();
    text->font = &LanguageFont("ru", true);
    text->fontSize = 36;
    text->text = "Поделиться";
    text->script = "Cyrl";
    text->bestFit = true;
    Frame();
    Frame();
    EXPECT_EQ(text->rebuildCount(), 1);
    const int fitted = text->builtRequest().pixelSize;
    ASSERT_LT(fitted, 36);

    box->GetComponent<ui::RectTransform>()->sizeDelta.x = 190;   // a wider rect: room to grow
    Frame();
    EXPECT_EQ(text->rebuildCount(), 2);
    EXPECT_GT(text->builtRequest().pixelSize, fitted);
    Frame();
    EXPECT_EQ(text->rebuildCount(), 2);

    text->text = "OK";
    Frame();
    EXPECT_EQ(text->rebuildCount(), 3);
    EXPECT_EQ(text->builtRequest().pixelSize, 36);
}

TEST_F(BestFit, AScriptWithoutSpacesWrapsBetweenCharactersAtFullSize) {
    auto* text = Box("thai", {0, 0, 150, 200})->AddComponent<ui::Text>();
    text->font = &LanguageFont("th", true);
    text->fontSize = 30;
    text->script = "Thai";
    text->text = "คุณทำได้ 87% ของคะแนนอันดับ 1!";
    text->bestFit = true;
    Frame();
    EXPECT_EQ(text->builtRequest().pixelSize, 30) << "breaking inside a Thai phrase is how Thai wraps";
    EXPECT_GT(ui::WrapText(text->builtRequest()).size(), 1u);
    EXPECT_LE(text->cachedImage()->width(), 150);
}

TEST_F(BestFit, AHaloDrawsARimOnlyWhereTheMaterialHasNone) {
    auto* text = Box("score", {0, 0, 190, 80})->AddComponent<ui::Text>();
    text->font = &LanguageFont("en", true);
    text->fontSize = 40;
    text->text = "Best";
    text->haloColor = Color::Hex(0xfff4e0);
    text->haloWidth = 4;
    Frame();
    EXPECT_EQ(text->builtRequest().outline, 4);
    EXPECT_EQ(render::ToRgba8(text->builtRequest().outlineColor), render::ToRgba8(Color::Hex(0xfff4e0)));
    text->fontMaterial = &LanguageStyle("en", TextStyle::Default);   // the language's own rim wins
    Frame();
    EXPECT_EQ(text->builtRequest().outline, 3);
    EXPECT_EQ(render::ToRgba8(text->builtRequest().outlineColor), render::ToRgba8(LanguageStyle("en", TextStyle::Default).outlineColor));
}

} // namespace
} // namespace mb::texttest
