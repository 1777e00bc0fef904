// Sprite drawing through the main camera: placement by pivot and flip, sort order, hiding, and
// custom material kinds.
#include "platform/render/Camera.h"
#include "platform/render/RenderPass.h"
#include "platform/render/SpriteRenderer.h"
#include "tests/render/HeadlessFixture.h"

namespace mb::render {
namespace {

class SpriteTest : public testing::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        auto* cam = Make("Main Camera");
        cam->SetPosition({0, 0, -10});
        camera_ = cam->AddComponent<Camera>();
        camera_->orthographicSize = 5;   // 40 pixels a unit; world (0, 0) at pixel (100, 200)
        camera_->backgroundColor = Color::Black();
    }

    // A 10 × 10 pixel square, one world unit at 10 pixels a unit.
    static std::shared_ptr<Sprite> Square(Color color, Vec2 pivot = {0.5f, 0.5f}) {
        return Sprite::Create(std::make_shared<Texture>(RgbaImage(10, 10, color)), 10, pivot);
    }

    SpriteRenderer* Place(const std::string& name, Vec2 at, Color color, int order) {
        auto* object = Make(name);
        object->SetPosition({at.x, at.y, 0});
        auto* r = object->AddComponent<SpriteRenderer>();
        r->sprite = Square(color);
        r->sortingOrder = order;
        return r;
    }

    Rgba8 PixelAfterFrame(int x, int y) {
        RenderFrame(*renderer_, nullptr);
        return renderer_->Capture().At(x, y);
    }

    Camera* camera_ = nullptr;
};

constexpr Rgba8 kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

TEST_F(SpriteTest, HigherSortingOrderDrawsOnTopWhateverTheCreationOrder) {
    auto* red = Place("red", {0, 0}, {1, 0, 0, 1}, 2);
    auto* blue = Place("blue", {0.5f, 0}, {0, 0, 1, 1}, 1);
    // World (0.25, 0) is inside both squares.
    EXPECT_EQ(PixelAfterFrame(110, 200), kRed);
    EXPECT_EQ(PixelAfterFrame(90, 200), kRed);    // red only
    EXPECT_EQ(PixelAfterFrame(135, 200), kBlue);  // blue only
    red->sortingOrder = 0;
    EXPECT_EQ(PixelAfterFrame(110, 200), kBlue);
    // Equal orders: the one made later draws on top.
    blue->sortingOrder = 0;
    EXPECT_EQ(PixelAfterFrame(110, 200), kBlue);
}

TEST_F(SpriteTest, HiddenObjectsAndDisabledRenderersDrawNothing) {
    auto* red = Place("red", {0, 0}, {1, 0, 0, 1}, 2);
    Place("blue", {0.5f, 0}, {0, 0, 1, 1}, 1);
    red->gameObject()->SetActive(false);
    EXPECT_EQ(PixelAfterFrame(110, 200), kBlue);
    EXPECT_EQ(PixelAfterFrame(90, 200), kBlack);
    red->gameObject()->SetActive(true);
    red->SetEnabled(false);
    EXPECT_EQ(PixelAfterFrame(90, 200), kBlack);
}

TEST_F(SpriteTest, PivotAndFlipPlaceTheSpriteAroundItsPosition) {
    auto* object = Make("corner");
    auto* r = object->AddComponent<SpriteRenderer>();
    r->sprite = Square({1, 0, 0, 1}, {0, 0});   // pivot bottom left
    // The square spans world x 0..1, y 0..1: pixels x 100..140, y 160..200.
    EXPECT_EQ(PixelAfterFrame(120, 180), kRed);
    EXPECT_EQ(PixelAfterFrame(80, 180), kBlack);
    EXPECT_EQ(PixelAfterFrame(120, 220), kBlack);
    r->flipX = true;   // now it extends to the left of its position
    EXPECT_EQ(PixelAfterFrame(80, 180), kRed);
    EXPECT_EQ(PixelAfterFrame(120, 180), kBlack);
    r->flipX = false;
    object->transform().localScale = {2, 2, 1};
    EXPECT_EQ(PixelAfterFrame(175, 125), kRed);
}

TEST_F(SpriteTest, ColourTintsAndAlphaBlendsOverTheBackground) {
    auto* r = Place("white", {0, 0}, Color::White(), 0);
    r->color = {0, 1, 0, 0.5f};
    Rgba8 p = PixelAfterFrame(100, 200);
    EXPECT_EQ(p.r, 0);
    EXPECT_NEAR(p.g, 128, 2);
    EXPECT_EQ(p.b, 0);
}

TEST_F(SpriteTest, OpaqueSpritesCoverWhatIsUnderThemButStillBlendWhenFadedOrTurned) {
    struct Case {
        const char* name;
        float alpha, degrees;
        int x, y;   // the pixel looked at
        Rgba8 expected;
    };
    const Case cases[] = {
        {"upright at full alpha", 1, 0, 100, 200, kBlue},
        {"faded", 0.5f, 0, 100, 200, {128, 0, 127, 255}},
        // Turned by 45 degrees, the corner of its rectangle is outside the square: red shows.
        {"turned", 1, 45, 117, 217, kRed},
        {"turned, inside", 1, 45, 100, 200, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Place(std::string(c.name) + " under", {0, 0}, {1, 0, 0, 1}, 0);
        auto* top = Place(c.name, {0, 0}, {0, 0, 1, 1}, 1);
        ASSERT_TRUE(top->sprite->texture->opaque());
        top->color = {1, 1, 1, c.alpha};
        top->gameObject()->SetRotation(c.degrees);
        const Rgba8 p = PixelAfterFrame(c.x, c.y);
        EXPECT_NEAR(p.r, c.expected.r, 2);
        EXPECT_NEAR(p.g, c.expected.g, 2);
        EXPECT_NEAR(p.b, c.expected.b, 2);
        top->gameObject()->SetActive(false);
    }
}

TEST_F(SpriteTest, ClearTintSkipsThePlainKindButNotKindsWithTheirOwnColours) {
    int customDraws = 0;
    Material::RegisterKind("TestOwnColour", [&](const SpriteDraw&) { ++customDraws; });
    struct Case {
        const char* name;
        float alpha;
        bool custom;
        bool drawn;
    };
    const Case cases[] = {
        {"clear", 0, false, false},
        {"below half a byte", 0.0019f, false, false},
        {"one byte", 0.002f, false, true},
        {"clear with its own kind", 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* r = Place(c.name, {0, 0}, Color::White(), 0);
        r->color = {1, 1, 1, c.alpha};
        if (c.custom) r->SetSharedMaterial(std::make_shared<Material>("MTL_Own", "TestOwnColour"));
        customDraws = 0;
        RenderFrame(*renderer_, nullptr);
        EXPECT_EQ(r->sprite->texture->uploadCount() > 0 || customDraws > 0, c.drawn);
        EXPECT_EQ(renderer_->largestDrawSide() > 0 || customDraws > 0, c.drawn);
        r->gameObject()->SetActive(false);
    }
    Material::RegisterKind("TestOwnColour", [](const SpriteDraw&) {});   // drop the capture of this test
}

TEST_F(SpriteTest, CustomMaterialKindDrawsWithItsOwnParameters) {
    float seenRadius = -1;
    Rect seenRect;
    Material::RegisterKind("TestCover", [&](const SpriteDraw& d) {
        seenRadius = d.sprite.drawMaterial().GetFloat("_Radius");
        seenRect = d.screenRect;
        d.renderer.FillRect({0, 0, 50, 50}, {0, 1, 0, 1});
    });
    auto shared = std::make_shared<Material>("MTL_Cover", "TestCover");
    shared->SetFloat("_Radius", 1);
    auto* a = Place("a", {0, 0}, Color::White(), 0);
    auto* b = Place("b", {2, 0}, Color::White(), -1);
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);
    a->material().SetFloat("_Radius", 3);   // a's own copy; b keeps the shared value
    EXPECT_FLOAT_EQ(b->drawMaterial().GetFloat("_Radius"), 1);
    EXPECT_EQ(a->material().name(), "MTL_Cover");

    EXPECT_EQ(PixelAfterFrame(10, 10), (Rgba8{0, 255, 0, 255}));
    EXPECT_FLOAT_EQ(seenRadius, 3);   // a draws last (higher order)
    EXPECT_FLOAT_EQ(seenRect.x, 80);
    EXPECT_FLOAT_EQ(seenRect.w, 40);
    Material::RegisterKind("TestCover", [](const SpriteDraw&) {});   // drop the captures of this test
}

TEST_F(SpriteTest, DroppedPixelsComeBackForANewRendererAndForReaders) {
    int redraws = 0;
    auto* object = Make("dropping");
    auto* r = object->AddComponent<SpriteRenderer>();
    r->sprite = Square({1, 0, 0, 1});
    const std::shared_ptr<Texture> texture = r->sprite->texture;
    texture->DropPixelsOnUpload([&redraws] {
        ++redraws;
        return RgbaImage(10, 10, Color{1, 0, 0, 1});
    });
    ASSERT_TRUE(texture->holdsPixels()) << "nothing is dropped before the renderer has a copy";

    EXPECT_EQ(PixelAfterFrame(100, 200), kRed);
    EXPECT_FALSE(texture->holdsPixels());
    EXPECT_EQ(PixelAfterFrame(100, 200), kRed);
    EXPECT_EQ(redraws, 0) << "a copy on the renderer needs no pixels";
    EXPECT_EQ(texture->width(), 10);

    // A resize makes a new renderer whose textures start empty: the pixels are drawn again.
    renderer_->ResizeHeadless(kWidth + 100, kHeight);
    EXPECT_EQ(PixelAfterFrame(150, 200), kRed);
    EXPECT_EQ(redraws, 1);
    EXPECT_FALSE(texture->holdsPixels());

    // A reader gets the pixels; the next draw drops them again.
    EXPECT_EQ(texture->image().At(5, 5), kRed);
    EXPECT_EQ(redraws, 2);
    EXPECT_EQ(PixelAfterFrame(150, 200), kRed);
    EXPECT_FALSE(texture->holdsPixels());

    // New pixels from a caller cannot be redrawn, so they are kept.
    texture->Replace(RgbaImage(10, 10, Color{0, 0, 1, 1}));
    EXPECT_EQ(PixelAfterFrame(150, 200), kBlue);
    EXPECT_TRUE(texture->holdsPixels());
    EXPECT_EQ(redraws, 2);
}

} // namespace
} // namespace mb::render
