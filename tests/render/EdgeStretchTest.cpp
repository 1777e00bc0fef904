// A one-texel edge stretched far past the frame (the backdrop's side and top bands) fills exactly
// the columns or rows it covers on screen, with the same pixels as a copy that fits the frame.
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "tests/render/HeadlessFixture.h"

namespace mb::render {
namespace {

using EdgeStretchTest = testing::HeadlessFixture;

// A picture whose every texel differs, so a wrong texel or a shifted row shows.
RgbaImage Ramp(int width, int height) {
    RgbaImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.Set(x, y, {static_cast<uint8_t>(40 + 50 * x), static_cast<uint8_t>(y * 255 / height), 90, 255});
    return image;
}

TEST_F(EdgeStretchTest, AStretchRunningOffTheFrameCoversTheSamePixelsAsOneThatFits) {
    Texture texture(Ramp(4, 16));
    Texture rows(Ramp(16, 4));
    const float W = kWidth, H = kHeight;
    struct Case {
        const char* name;
        bool column;   // a one-texel column stretched across, else a one-texel row stretched down
        Rect dest;
        int first, last;   // the screen columns (or rows) it must cover, as the renderer truncates them
    };
    const Case cases[] = {
        {"off the left", true, {-1997.4f, 0, 2000, H}, 0, 3},
        {"off the right", true, {W - 3.6f, 0, 2000, H}, kWidth - 4, kWidth},
        {"fractional start, off the right", true, {10.5f, 0, 2000.7f, H}, 10, kWidth},
        {"across the whole frame", true, {-500, 0, 2000, H}, 0, kWidth},
        {"off the top", false, {0, -1997.2f, W, 2000}, 0, 3},
        {"off the bottom", false, {0, H - 3.2f, W, 2000}, kHeight - 4, kHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texture& t = c.column ? texture : rows;
        const Rect source = c.column ? Rect{2, 0, 1, 16} : Rect{0, 2, 16, 1};
        // The reference: the same texels and the same extent across, drawn wholly inside the frame.
        const Rect fits = c.column ? Rect{50, c.dest.y, 5, c.dest.h} : Rect{c.dest.x, 50, c.dest.w, 5};
        renderer_->BeginFrame(Color::Black());
        renderer_->DrawTexture(t, &source, fits, 0, {}, false, false, Color::White());
        renderer_->EndFrame();
        const RgbaImage reference = renderer_->Capture();

        renderer_->BeginFrame(Color::Black());
        renderer_->DrawTexture(t, &source, c.dest, 0, {}, false, false, Color::White());
        renderer_->EndFrame();
        const RgbaImage frame = renderer_->Capture();

        const Rgba8 black{0, 0, 0, 255};
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int along = c.column ? x : y;
                const bool covered = along >= c.first && along < c.last;
                const Rgba8 want = !covered ? black : c.column ? reference.At(52, y) : reference.At(x, 52);
                if (!(frame.At(x, y) == want)) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
} // namespace mb::render
