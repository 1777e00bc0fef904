// Frame captures: a PNG written from the headless frame reads back with the same pixels, and a
// texture is uploaded once however many frames draw it.
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "tests/render/HeadlessFixture.h"

#include <filesystem>

namespace mb::render {
namespace {

using CaptureTest = testing::HeadlessFixture;

TEST_F(CaptureTest, ScreenshotPngReadsBackWithTheSamePixels) {
    RgbaImage art(8, 8, {0.2f, 0.6f, 1, 1});
    // One yellow corner texel marks the picture's origin. Drawn at 32 × 32 from 8 × 8 texels, each
    // texel covers 4 × 4 pixels, so the check at (101, 101) lands inside it.
    art.Set(0, 0, {255, 255, 0, 255});
    // A local, so it is destroyed before TearDown resets the renderer.
    Texture texture(art);
    renderer_->BeginFrame({0.1f, 0.1f, 0.1f, 1});
    renderer_->FillRect({10, 10, 50, 30}, {1, 0, 0, 1});
    // Overlaps the red rect over x 40 to 60 and y 20 to 40, which puts blended colours into the
    // frame; the red check at (20, 15) stays clear of it.
    renderer_->FillRect({40, 20, 50, 30}, {0, 1, 0, 0.5f});
    renderer_->DrawTexture(texture, {100, 100, 32, 32});
    renderer_->EndFrame();

    RgbaImage frame = renderer_->Capture();
    ASSERT_EQ(frame.width(), kWidth);
    ASSERT_EQ(frame.height(), kHeight);
    EXPECT_EQ(frame.At(20, 15), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(frame.At(101, 101), (Rgba8{255, 255, 0, 255}));

    auto path = (std::filesystem::temp_directory_path() / "mb_capture_test.png").string();
    ASSERT_TRUE(renderer_->SaveScreenshot(path));
    auto back = RgbaImage::LoadPng(path);
    // Stops the test here on a failed load, before the dereference below.
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == frame);
    std::filesystem::remove(path);
}

TEST_F(CaptureTest, MissingPngIsAnErrorNotACrash) {
    EXPECT_FALSE(RgbaImage::LoadPng("/nonexistent/picture.png").has_value());
    EXPECT_EQ(Texture::FromPng("/nonexistent/picture.png"), nullptr);
    EXPECT_FALSE(RgbaImage().SavePng("/tmp/empty.png"));
}

TEST_F(CaptureTest, TextureUploadsOnceAndAgainOnlyAfterItsPixelsChange) {
    Texture texture(RgbaImage(4, 4, Color::White()));
    for (int i = 0; i < 3; ++i) {
        renderer_->BeginFrame(Color::Black());
        renderer_->DrawTexture(texture, {0, 0, 4, 4});
        renderer_->EndFrame();
    }
    EXPECT_EQ(texture.uploadCount(), 1);
    // Same Texture object, new pixels: the next draw must raise the count from 1 to 2, and the
    // captured red shows that the new pixels were the ones drawn.
    texture.Replace(RgbaImage(4, 4, {1, 0, 0, 1}));
    renderer_->BeginFrame(Color::Black());
    renderer_->DrawTexture(texture, {0, 0, 4, 4});
    renderer_->EndFrame();
    EXPECT_EQ(texture.uploadCount(), 2);
    EXPECT_EQ(renderer_->Capture().At(1, 1), (Rgba8{255, 0, 0, 255}));
}

} // namespace
} // namespace mb::render

namespace mb::render {
namespace {

// The window backend runs the same drawing calls; the dummy video driver gives it a window
// without a display.
TEST(WindowRenderer, DrawsAndKeepsFramesLikeTheHeadlessOne) {
    // Has to come before the window opens, because SDL reads the variable when its video subsystem
    // starts; the 1 overwrites a value already set.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto window = Renderer::OpenWindow("test", 64, 48);
    if (!window) GTEST_SKIP() << "no video driver here";
    EXPECT_FALSE(window->headless());
    EXPECT_EQ(Renderer::Current(), window.get());
    EXPECT_EQ(Renderer::CreateHeadless(8, 8), nullptr);   // one renderer at a time
    // Set before the frame is drawn, as Capture runs only after EndFrame.
    window->SetKeepFrames(true);
    window->BeginFrame(Color::Black());
    window->FillRect({0, 0, 10, 10}, {0, 0, 1, 1});
    window->EndFrame();
    RgbaImage frame = window->Capture();
    ASSERT_EQ(frame.width(), window->width());
    EXPECT_EQ(frame.At(5, 5), (Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(frame.At(20, 20), (Rgba8{0, 0, 0, 255}));
    // Destroying the renderer must clear Current.
    window.reset();
    EXPECT_EQ(Renderer::Current(), nullptr);
}

} // namespace
} // namespace mb::render
