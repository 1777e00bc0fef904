// Draws are cut to the target before SDL sees them: a cut copy shows every texel where the whole
// copy showed it, a sprite partly off the screen draws the very pixels it drew uncut, and a
// sprite scaled far past the screen, turned or not, reaches SDL no bigger than the screen.
#include "platform/render/Camera.h"
#include "platform/render/DrawClip.h"
#include "platform/render/RenderPass.h"
#include "platform/render/SpriteRenderer.h"
#include "tests/render/HeadlessFixture.h"

#include <cmath>
#include <numbers>

namespace mb::render {
namespace {

// The texel (in texture pixels) that a copy shows at screen point p, or nothing off the copy.
std::optional<Vec2> TexelAt(const TextureCopy& c, Vec2 p) {
    const float r = c.degrees * std::numbers::pi_v<float> / 180;
    const Vec2 q = p - Vec2{c.dest.x + c.center.x, c.dest.y + c.center.y};
    float u = c.center.x + std::cos(r) * q.x + std::sin(r) * q.y;
    float v = c.center.y - std::sin(r) * q.x + std::cos(r) * q.y;
    if (u < 0 || v < 0 || u >= c.dest.w || v >= c.dest.h) return std::nullopt;
    if (c.flipX) u = c.dest.w - u;
    if (c.flipY) v = c.dest.h - v;
    return Vec2{c.source.x + u * c.source.w / c.dest.w, c.source.y + v * c.source.h / c.dest.h};
}

TEST(ClipCopy, TheCutShowsEveryVisibleTexelWhereTheWholeCopyShowedIt) {
    const Rect target{0, 0, 540, 960};
    struct Case {
        const char* what;
        TextureCopy copy;
    };
    const Case cases[] = {
        {"small, over the left edge", {{0, 0, 10, 10}, {-7, 100, 20, 20}, 0, {10, 10}, false, false}},
        {"small, mirrored both ways over a corner", {{2, 3, 6, 5}, {530, -4, 24, 20}, 0, {12, 10}, true, true}},
        {"the closed iris at its widest", {{0, 0, 128, 128}, {270 - 18180, 500 - 18180, 36360, 36360}, 0, {18180, 18180}, false, false}},
        {"huge, turned 30 degrees about its centre", {{0, 0, 128, 128}, {-20000, -20000, 40540, 40960}, 30, {20270, 20480}, false, false}},
        {"huge, turned and mirrored about an off-centre pivot", {{16, 0, 64, 128}, {-9000, -300, 20000, 30000}, -115, {9100, 700}, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<TextureCopy> cut = ClipCopy(c.copy, target);
        ASSERT_TRUE(cut.has_value());
        // Whole texels inside the original source.
        EXPECT_EQ(cut->source.x, std::floor(cut->source.x));
        EXPECT_EQ(cut->source.w, std::floor(cut->source.w));
        EXPECT_GE(cut->source.x, c.copy.source.x);
        EXPECT_LE(cut->source.x + cut->source.w, c.copy.source.x + c.copy.source.w);
        EXPECT_GE(cut->source.y, c.copy.source.y);
        EXPECT_LE(cut->source.y + cut->source.h, c.copy.source.y + c.copy.source.h);
        // Bounded by the target's extent in the copy's frame (its diagonal) plus the margin texels.
        const float texel = std::max(c.copy.dest.w / c.copy.source.w, c.copy.dest.h / c.copy.source.h);
        const float bound = std::hypot(target.w, target.h) + 4 * texel;
        EXPECT_LE(cut->dest.w, bound);
        EXPECT_LE(cut->dest.h, bound);
        // Every target point the whole copy covered shows the same texel through the cut.
        int covered = 0;
        for (float y = 0.5f; y < target.h; y += 7)
            for (float x = 0.5f; x < target.w; x += 7) {
                const std::optional<Vec2> whole = TexelAt(c.copy, {x, y});
                const std::optional<Vec2> part = TexelAt(*cut, {x, y});
                if (!whole) continue;
                ++covered;
                ASSERT_TRUE(part.has_value()) << x << ", " << y;
                EXPECT_NEAR(part->x, whole->x, 0.01f) << x << ", " << y;
                EXPECT_NEAR(part->y, whole->y, 0.01f) << x << ", " << y;
            }
        EXPECT_GT(covered, 0);
    }
}

TEST(ClipCopy, NothingIsCutOnTheTargetAndNothingDrawsOffIt) {
    const Rect target{0, 0, 200, 400};
    const TextureCopy inside{{0, 0, 10, 10}, {20, 30, 40, 40}, 0, {20, 20}, true, false};
    const std::optional<TextureCopy> same = ClipCopy(inside, target);
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(same->dest.x, 20);
    EXPECT_EQ(same->dest.w, 40);
    EXPECT_EQ(same->source.w, 10);
    const TextureCopy misses[] = {
        {{0, 0, 10, 10}, {-50, 30, 40, 40}, 0, {20, 20}, false, false},   // wholly left
        {{0, 0, 10, 10}, {20, 401, 40, 40}, 0, {20, 20}, false, false},   // wholly below
        {{0, 0, 10, 10}, {-100, -100, 60, 10}, 45, {0, 0}, false, false}, // turned away from the corner
        {{0, 0, 10, 10}, {20, 30, 0, 40}, 0, {0, 20}, false, false},      // empty
        {{0, 0, 10, 10}, {20, 30, NAN, 40}, 0, {20, 20}, false, false},   // not finite
        {{0, 0, 10, 10}, {20, 30, INFINITY, 40}, 0, {20, 20}, false, false},
    };
    for (const TextureCopy& miss : misses) EXPECT_FALSE(ClipCopy(miss, target).has_value()) << miss.dest.x;
}

TEST(ClipFill, CutsFarEdgesInWholePixelsAndDropsMisses) {
    const Rect target{0, 0, 540, 960};
    struct Case {
        Rect rect;
        bool draws;
    };
    const Case cases[] = {
        {{-10.7f, 5.25f, 100.6f, 20}, true},
        {{-1e6f, -1e6f, 2e6f + 540, 2e6f + 960}, true},
        {{500.5f, -3e5f, 1e6f, 3e5f + 10.3f}, true},
        {{541, 0, 10, 10}, false},
        {{0, -20, 10, 20}, false},
        {{0, 0, -5, 10}, false},
        {{NAN, 0, 5, 10}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rect.x) + ", " + std::to_string(c.rect.y));
        const std::optional<Rect> cut = ClipFill(c.rect, target);
        ASSERT_EQ(cut.has_value(), c.draws);
        if (!cut) continue;
        // SDL truncates position and size on their own: the covered pixel columns stay the same
        // wherever they fall on the target.
        auto span = [](float lo, float len, float tlo, float thi) {
            const float a = std::trunc(lo), b = a + std::trunc(len);
            return std::pair{std::max(a, tlo), std::min(b, thi)};
        };
        EXPECT_EQ(span(cut->x, cut->w, 0, 540), span(c.rect.x, c.rect.w, 0, 540));
        EXPECT_EQ(span(cut->y, cut->h, 0, 960), span(c.rect.y, c.rect.h, 0, 960));
        EXPECT_LE(cut->w, 540 + 4);
        EXPECT_LE(cut->h, 960 + 4);
    }
}

class ClipDrawTest : public testing::HeadlessFixture {
protected:
    // A texture whose every texel differs, so any shift or wrong texel shows.
    static std::shared_ptr<Texture> Pattern(int w, int h) {
        RgbaImage image(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.Set(x, y, {static_cast<uint8_t>(20 + x * 23), static_cast<uint8_t>(20 + y * 19),
                                 static_cast<uint8_t>((x * 7 + y * 13) % 256), 255});
        return std::make_shared<Texture>(std::move(image));
    }

    // Draws one copy on a renderer of the fixture's size, shifted by `offset`.
    RgbaImage DrawOnce(Texture& texture, const TextureCopy& c, Vec2 offset, int width, int height) {
        renderer_.reset();
        renderer_ = Renderer::CreateHeadless(width, height);
        renderer_->BeginFrame(Color::Black());
        const Rect dest{c.dest.x + offset.x, c.dest.y + offset.y, c.dest.w, c.dest.h};
        renderer_->DrawTexture(texture, &c.source, dest, c.degrees, c.center, c.flipX, c.flipY, Color::White());
        renderer_->EndFrame();
        return renderer_->Capture();
    }
};

TEST_F(ClipDrawTest, ASpritePartlyOffTheScreenDrawsThePixelsItDrewUncut) {
    auto texture = Pattern(10, 8);
    // Each copy hangs over an edge of the 200 × 400 target; the reference draws it on a target
    // grown by 40 pixels all round, where nothing is cut, and is read back at the same place.
    const TextureCopy copies[] = {
        {{0, 0, 10, 8}, {-4, 50, 10, 8}, 0, {5, 4}, false, false},
        {{0, 0, 10, 8}, {-7, -5, 20, 16}, 0, {10, 8}, false, false},
        {{0, 0, 10, 8}, {190, 396, 30, 24}, 0, {15, 12}, true, false},
        {{2, 1, 6, 6}, {-9, 300, 18, 18}, 0, {9, 9}, false, true},
        {{0, 0, 10, 8}, {185, -3, 20, 16}, 0, {10, 8}, true, true},
        {{0, 0, 10, 8}, {-12, 200, 40, 32}, 90, {20, 16}, false, false},
    };
    constexpr int kMargin = 40;
    for (const TextureCopy& c : copies) {
        SCOPED_TRACE(std::to_string(c.dest.x) + ", " + std::to_string(c.dest.y));
        const RgbaImage cut = DrawOnce(*texture, c, {0, 0}, kWidth, kHeight);
        const RgbaImage whole = DrawOnce(*texture, c, {kMargin, kMargin}, kWidth + 2 * kMargin, kHeight + 2 * kMargin);
        int differing = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) differing += cut.At(x, y) == whole.At(x + kMargin, y + kMargin) ? 0 : 1;
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(ClipDrawTest, AHugeScaledSpriteReachesSdlNoBiggerThanTheScreen) {
    auto* cam = Make("Main Camera");
    cam->SetPosition({0, 0, -10});
    auto* camera = cam->AddComponent<Camera>();
    camera->orthographicSize = 5;   // 40 pixels a unit on the 200 × 400 target
    camera->backgroundColor = Color::Black();
    // A ring like the iris: red texels round the edge, a clear hole in the middle.
    RgbaImage ring(16, 16, {1, 0, 0, 1});
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x) ring.Set(x, y, {0, 0, 0, 0});
    auto* object = Make("iris");
    auto* sprite = object->AddComponent<SpriteRenderer>();
    sprite->sprite = Sprite::Create(std::make_shared<Texture>(std::move(ring)), 16);
    const Rgba8 red{255, 0, 0, 255}, black{0, 0, 0, 255};
    const float diagonal = std::hypot(float(kWidth), float(kHeight));
    for (float degrees : {0.0f, 30.0f, -75.0f}) {
        SCOPED_TRACE(degrees);
        object->transform().localRotation = degrees;
        object->transform().localScale = {150, 150, 1};   // 6000 pixels across
        RenderFrame(*renderer_, nullptr);
        EXPECT_LE(renderer_->largestDrawSide(), diagonal + 4 * 6000 / 16.0f);
        // The hole covers the whole screen.
        RgbaImage frame = renderer_->Capture();
        EXPECT_EQ(frame.At(0, 0), black);
        EXPECT_EQ(frame.At(kWidth / 2, kHeight / 2), black);
        EXPECT_EQ(frame.At(kWidth - 1, kHeight - 1), black);
        // Moved so that the ring's edge crosses the screen: both sides show.
        object->SetPosition({0, 6000 / 40.0f * 0.25f, 0});   // the hole's lower edge across the middle
        RenderFrame(*renderer_, nullptr);
        EXPECT_LE(renderer_->largestDrawSide(), diagonal + 4 * 6000 / 16.0f);
        frame = renderer_->Capture();
        int reds = 0, blacks = 0;
        for (int y = 0; y < kHeight; y += 5)
            for (int x = 0; x < kWidth; x += 5) {
                reds += frame.At(x, y) == red ? 1 : 0;
                blacks += frame.At(x, y) == black ? 1 : 0;
            }
        EXPECT_GT(reds, 0);
        EXPECT_GT(blacks, 0);
        object->SetPosition({0, 0, 0});
    }
    // A band reaching a million pixels past the screen is cut as well.
    renderer_->BeginFrame(Color::Black());
    renderer_->FillRect({-1e6f, 100, 2e6f, 50}, {0, 1, 0, 1});
    renderer_->EndFrame();
    EXPECT_LE(renderer_->largestDrawSide(), kWidth + 4.0f);
    EXPECT_EQ(renderer_->Capture().At(5, 120), (Rgba8{0, 255, 0, 255}));
}

} // namespace
} // namespace mb::render
