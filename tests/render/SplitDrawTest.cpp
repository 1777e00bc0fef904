// A partly opaque sprite drawn in parts (its solid parts copied, its empty ones skipped) leaves
// the very pixels of one blended copy of it, at its own size and scaled, wherever it lands; and
// the parts found from its pixels cover every pixel that is not clear, once.
#include "platform/render/Renderer.h"
#include "platform/render/SplitDraw.h"
#include "platform/render/Texture.h"
#include "tests/render/HeadlessFixture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace mb::render {
namespace {

using SplitDrawTest = testing::HeadlessFixture;

// A frame like the box's: solid walls and floor of texels that all differ, soft inner edges,
// rounded soft outer corners, a clear hole, and a half-transparent streak down one wall.
RgbaImage Frame(int width, int height, int wall) {
    RgbaImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool inWall = x < wall || x >= width - wall || y >= height - wall;
            if (!inWall) continue;
            uint8_t a = 255;
            const int fromHole = std::min({x < wall ? wall - 1 - x : 99, x >= width - wall ? x - (width - wall) : 99,
                                           y >= height - wall ? y - (height - wall) : 99});
            if (fromHole == 0) a = 90;
            if (fromHole == 1) a = 200;
            const int cx = std::min(x, width - 1 - x), cy = height - 1 - y;
            if (cx + cy < 4) a = static_cast<uint8_t>(std::max(0, (cx + cy) * 60));
            if (x == wall / 2) a = 128;
            image.Set(x, y, {static_cast<uint8_t>(7 * x + 3 * y), static_cast<uint8_t>(11 * y + x), static_cast<uint8_t>(x * y), a});
        }
    return image;
}

// An opaque backdrop whose pixels all differ, so a blend against it shows any wrong texel.
RgbaImage Backdrop(int width, int height) {
    RgbaImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.Set(x, y, {static_cast<uint8_t>(x * 5 + y), static_cast<uint8_t>(y * 3), static_cast<uint8_t>(x ^ y), 255});
    return image;
}

int Differences(const RgbaImage& a, const RgbaImage& b) {
    if (a.width() != b.width() || a.height() != b.height()) return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.At(x, y) == b.At(x, y) ? 0 : 1;
    return n;
}

TEST(SplitDrawRegions, TheyCoverEveryPixelThatIsNotClearOnceAndTheOpaqueOnesAreSolid) {
    struct Case {
        const char* name;
        RgbaImage image;
        bool split;
    };
    RgbaImage soft(64, 64, Color{1, 1, 1, 0.5f});
    RgbaImage disc(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int d2 = (x - 32) * (x - 32) + (y - 32) * (y - 32);
            disc.Set(x, y, {10, 20, 30, static_cast<uint8_t>(d2 < 600 ? 255 : d2 < 700 ? 100 : 0)});
        }
    const Case cases[] = {
        {"a frame", Frame(80, 100, 14), true},
        {"a disc", disc, true},
        {"soft everywhere", soft, false},
        {"too small to pay", Frame(24, 24, 6), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TexelRegion> regions = FindRegions(c.image);
        EXPECT_EQ(!regions.empty(), c.split);
        if (regions.empty()) continue;
        std::vector<int> covered(static_cast<size_t>(c.image.width() * c.image.height()), 0);
        for (const TexelRegion& r : regions)
            for (int y = r.rect.y; y < r.rect.y + r.rect.h; ++y)
                for (int x = r.rect.x; x < r.rect.x + r.rect.w; ++x) {
                    ++covered[static_cast<size_t>(y * c.image.width() + x)];
                    if (r.opaque) {
                        ASSERT_EQ(c.image.At(x, y).a, 255) << x << "," << y;
                    }
                }
        for (int y = 0; y < c.image.height(); ++y)
            for (int x = 0; x < c.image.width(); ++x) {
                const int n = covered[static_cast<size_t>(y * c.image.width() + x)];
                ASSERT_LE(n, 1) << x << "," << y << " is in two parts";
                if (c.image.At(x, y).a != 0) {
                    ASSERT_EQ(n, 1) << x << "," << y << " is in no part";
                }
            }
    }
}

TEST_F(SplitDrawTest, PartsLeaveThePixelsOfOneBlendedCopy) {
    constexpr int kW = 640, kH = 800;
    renderer_->ResizeHeadless(kW, kH);
    Texture backdrop(Backdrop(kW, kH));
    struct Case {
        const char* name;
        Rect dest;
        bool scaledParts;   // drawn from a scaled picture (else at its own size, or whole)
        Color tint = Color::White();
        float degrees = 0;
    };
    const Case cases[] = {
        {"its own size", {30, 40, 160, 200}, false},
        {"its own size at a fraction of a pixel", {30.6f, 40.3f, 160, 200}, false},
        {"its own size, partly off the frame", {kW - 50, -30, 160, 200}, false},
        {"scaled up by an uneven factor", {3.4f, 10.7f, 160 * 2.3625f, 200 * 2.872f}, true},
        {"scaled up twice", {0, 0, 320, 400}, true},
        {"scaled down along one axis", {10, 20, 480, 161}, true},
        {"stretched across only", {5, 5, 483, 200}, true},
        {"scaled, the seams at half pixels", {0.5f, 0.5f, 160 * 1.5f + 0.5f, 200 * 1.5f}, true},
        {"half transparent", {3.4f, 10.7f, 378, 574}, false, Color{1, 1, 1, 0.5f}},
        {"tinted", {3.4f, 10.7f, 378, 574}, false, Color{1, 0.5f, 1, 1}},
        {"turned", {100, 100, 378, 574}, false, Color::White(), 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texture frame(Frame(160, 200, 20), "frame");
        ASSERT_FALSE(frame.regions().empty());
        const Rect source{0, 0, 160, 200};
        const Vec2 centre{c.dest.w / 2, c.dest.h / 2};
        // The reference: one blended copy, straight through SDL.
        renderer_->BeginFrame(Color::Black());
        renderer_->DrawTexture(backdrop, {0, 0, kW, kH});
        SDL_Texture* t = frame.Upload(*renderer_);
        ASSERT_NE(t, nullptr);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        auto byte = [](float v) { return static_cast<Uint8>(std::lround(v * 255)); };
        SDL_SetTextureColorMod(t, byte(c.tint.r), byte(c.tint.g), byte(c.tint.b));
        SDL_SetTextureAlphaMod(t, byte(c.tint.a));
        const SDL_Rect src{0, 0, 160, 200};
        const SDL_FRect dst{c.dest.x, c.dest.y, c.dest.w, c.dest.h};
        const SDL_FPoint pivot{centre.x, centre.y};
        SDL_RenderCopyExF(renderer_->sdl(), t, &src, &dst, c.degrees, &pivot, SDL_FLIP_NONE);
        renderer_->EndFrame();
        const RgbaImage reference = renderer_->Capture();

        // The first frame at a size draws whole; the second draws in parts.
        for (int drawn = 1; drawn <= 2; ++drawn) {
            renderer_->BeginFrame(Color::Black());
            renderer_->DrawTexture(backdrop, {0, 0, kW, kH});
            renderer_->DrawTexture(frame, &source, c.dest, c.degrees, centre, false, false, c.tint);
            renderer_->EndFrame();
            EXPECT_EQ(Differences(reference, renderer_->Capture()), 0) << "frame " << drawn;
        }

        if (c.scaledParts) {
            const Texture::ScaledParts* scaled =
                frame.PartsFor({0, 0, 160, 200}, static_cast<int>(c.dest.w), static_cast<int>(c.dest.h));
            EXPECT_TRUE(scaled && scaled->picture->uploadCount() > 0) << "not drawn from a scaled picture";
        }
    }
}

// A sprite that shrinks every frame (the iris) would make a scaled picture per frame, each as
// large as the screen, and keep none of them long: it is drawn whole until a size comes back.
TEST_F(SplitDrawTest, ASpriteDrawnAtANewSizeEachFrameMakesNoScaledPicture) {
    constexpr int kW = 640, kH = 800;
    renderer_->ResizeHeadless(kW, kH);
    Texture frame(Frame(160, 200, 20), "frame");
    const Rect source{0, 0, 160, 200};
    for (int step = 0; step < 12; ++step) {
        const float w = 600 - 10.0f * step, h = 760 - 12.0f * step;
        renderer_->BeginFrame(Color::Black());
        renderer_->DrawTexture(frame, &source, {0, 0, w, h}, 0, {w / 2, h / 2}, false, false, Color::White());
        renderer_->EndFrame();
    }
    EXPECT_EQ(frame.scaledPicturesMade(), 0);
    for (int again = 0; again < 3; ++again) {
        renderer_->BeginFrame(Color::Black());
        renderer_->DrawTexture(frame, &source, {0, 0, 480, 620}, 0, {240, 310}, false, false, Color::White());
        renderer_->EndFrame();
    }
    EXPECT_EQ(frame.scaledPicturesMade(), 1) << "a size that stays is drawn in parts";
}

TEST(SplitDrawAxis, EveryPixelTakesTheTexelUnderItsMiddle) {
    // Up, down and even: texels follow in order, none is skipped going up, and each starts where
    // FirstPixelOf says.
    for (auto [texels, pixels] : {std::pair{320, 916}, std::pair{400, 1022}, std::pair{80, 61}, std::pair{50, 50}}) {
        SCOPED_TRACE(std::to_string(texels) + " to " + std::to_string(pixels));
        const NearestAxis axis(texels, pixels);
        EXPECT_EQ(axis.TexelAt(0), 0);
        EXPECT_EQ(axis.TexelAt(pixels - 1), texels - 1);
        for (int p = 1; p < pixels; ++p) {
            const int step = axis.TexelAt(p) - axis.TexelAt(p - 1);
            ASSERT_GE(step, 0);
            if (pixels >= texels) {
                ASSERT_LE(step, 1);
            }
            if (step > 0) {
                ASSERT_EQ(axis.FirstPixelOf(axis.TexelAt(p)), p);
            }
        }
        EXPECT_EQ(axis.FirstPixelOf(texels), pixels);
    }
}

} // namespace
} // namespace mb::render
