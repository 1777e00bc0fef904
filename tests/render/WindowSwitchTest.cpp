// A window draws its first frame in software onto its own surface and the next ones on the
// renderer it keeps (the accelerated one on a display, SDL's software one on the dummy driver):
// both must give the same picture, the textures must follow the switch, and a window resized
// before it has drawn must not draw onto its old surface. Run under xvfb-run for the real path.
#include "platform/render/DriverPreload.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace mb::render {
namespace {

constexpr int kWidth = 128, kHeight = 64;
constexpr Rgba8 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};
constexpr Rgba8 kClear{51, 51, 51, 255};

std::unique_ptr<Renderer> OpenTestWindow(const char* title) {
    // The real display when there is one; the dummy driver has windows without one.
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 1);
    return Renderer::OpenWindow(title, kWidth, kHeight);
}

// Four quarters of four colours, so that every flip and turn shows where each one lands.
Texture Quarters() {
    RgbaImage art(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) art.Set(x, y, x < 4 ? (y < 4 ? kRed : kGreen) : (y < 4 ? kBlue : kWhite));
    return Texture(std::move(art), "quarters");
}

void DrawScene(Renderer& renderer, Texture& texture) {
    renderer.BeginFrame({0.2f, 0.2f, 0.2f, 1});
    renderer.FillRect({0, 0, 8, 8}, {0, 0, 1, 1});
    renderer.SetClip(Rect{40, 0, 8, 8});
    renderer.FillRect({32, 0, 24, 8}, {1, 0, 0, 1});
    renderer.SetClip(std::nullopt);
    renderer.DrawTexture(texture, nullptr, {8, 16, 16, 16}, 0, {8, 8}, false, false, Color::White());
    renderer.DrawTexture(texture, nullptr, {32, 16, 16, 16}, 0, {8, 8}, true, false, Color::White());
    renderer.DrawTexture(texture, nullptr, {56, 16, 16, 16}, 0, {8, 8}, false, true, Color::White());
    renderer.DrawTexture(texture, nullptr, {80, 16, 16, 16}, 90, {8, 8}, false, false, Color::White());
    renderer.EndFrame();
}

// The quarter centres of a 16 × 16 copy at (x, 16): top left, top right, bottom left, bottom right.
struct Copy {
    const char* name;
    int x;
    Rgba8 quarters[4];
};
constexpr Copy kCopies[] = {
    {"upright", 8, {kRed, kBlue, kGreen, kWhite}},
    {"mirrored across", 32, {kBlue, kRed, kWhite, kGreen}},
    {"mirrored up", 56, {kGreen, kWhite, kRed, kBlue}},
    {"turned clockwise", 80, {kGreen, kRed, kWhite, kBlue}},
};

void ExpectScene(const RgbaImage& frame) {
    ASSERT_EQ(frame.width(), kWidth);
    ASSERT_EQ(frame.height(), kHeight);
    EXPECT_EQ(frame.At(4, 4), kBlue);
    EXPECT_EQ(frame.At(36, 4), kClear) << "the clip let a fill through";
    EXPECT_EQ(frame.At(44, 4), kRed);
    EXPECT_EQ(frame.At(52, 4), kClear) << "the clip let a fill through";
    for (const Copy& copy : kCopies) {
        SCOPED_TRACE(copy.name);
        EXPECT_EQ(frame.At(copy.x + 4, 20), copy.quarters[0]);
        EXPECT_EQ(frame.At(copy.x + 12, 20), copy.quarters[1]);
        EXPECT_EQ(frame.At(copy.x + 4, 28), copy.quarters[2]);
        EXPECT_EQ(frame.At(copy.x + 12, 28), copy.quarters[3]);
    }
    EXPECT_EQ(frame.At(120, 56), kClear);
}

TEST(WindowSwitch, TheFirstFrameInSoftwareAndTheNextOnTheKeptRendererLookTheSame) {
    auto window = OpenTestWindow("switch");
    if (!window) GTEST_SKIP() << "no video driver here";
    window->SetKeepFrames(true);
    Texture texture = Quarters();
    EXPECT_TRUE(window->software()) << "the first frame is drawn on the window's surface";
    const uint64_t first = window->id();
    DrawScene(*window, texture);
    const RgbaImage before = window->Capture();
    {
        SCOPED_TRACE("drawn in software");
        ExpectScene(before);
    }

    DrawScene(*window, texture);
    EXPECT_NE(window->id(), first) << "the second frame is drawn by another renderer";
    EXPECT_EQ(texture.uploadCount(), 2) << "uploaded once to each renderer";
    EXPECT_EQ(window->width(), kWidth);
    EXPECT_EQ(window->height(), kHeight);
    {
        SCOPED_TRACE(window->software() ? "drawn by SDL's software renderer" : "drawn by the accelerated renderer");
        ExpectScene(window->Capture());
    }

    const uint64_t kept = window->id();
    DrawScene(*window, texture);
    EXPECT_EQ(window->id(), kept) << "the renderer switches once";
    EXPECT_EQ(texture.uploadCount(), 2);
    window.reset();
    EXPECT_EQ(Renderer::Current(), nullptr);
}

// The kept renderer's first frame also draws one pixel of each kind of draw, so the GL driver
// makes its programs then (see WarmUpDrawKinds): a frame that only clears must still show the
// clear colour everywhere, and the draws after it must look as they always did.
TEST(WindowSwitch, TheKeptRenderersFirstFrameShowsOnlyItsClearColour) {
    auto window = OpenTestWindow("warmed");
    if (!window) GTEST_SKIP() << "no video driver here";
    window->SetKeepFrames(true);
    Texture texture = Quarters();
    for (int frame = 0; frame < 2; ++frame) {   // on the window's surface, then on the kept renderer
        window->BeginFrame({0.2f, 0.2f, 0.2f, 1});
        window->EndFrame();
    }
    const RgbaImage cleared = window->Capture();
    ASSERT_EQ(cleared.width(), kWidth);
    ASSERT_EQ(cleared.height(), kHeight);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) wrong += cleared.At(x, y) == kClear ? 0 : 1;
    EXPECT_EQ(wrong, 0) << "pixel (0, 0) is " << int(cleared.At(0, 0).r) << ", " << int(cleared.At(0, 0).g) << ", "
                        << int(cleared.At(0, 0).b) << ", " << int(cleared.At(0, 0).a);
    DrawScene(*window, texture);
    ExpectScene(window->Capture());
}

// The GL driver loading ahead on its own display connection while SDL opens the window on the
// main thread: the window opens, switches and draws as without it (with no display the preload
// finds nothing to do and ends).
TEST(WindowSwitch, AWindowOpenedWhileItsDriverLoadsAheadDrawsAlike) {
    StartDriverPreload();
    auto window = OpenTestWindow("preloaded");
    FinishDriverPreload();
    if (!window) GTEST_SKIP() << "no video driver here";
    window->SetKeepFrames(true);
    Texture texture = Quarters();
    for (const char* frame : {"first", "second"}) {
        SCOPED_TRACE(std::string(frame) + " frame");
        DrawScene(*window, texture);
        ExpectScene(window->Capture());
    }
    FinishDriverPreload();   // a second wait has nothing to wait for
}

// The window behind the renderer, found by its title (the renderer keeps it to itself).
SDL_Window* FindWindow(const char* title) {
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* window = SDL_GetWindowFromID(id); window && std::strcmp(SDL_GetWindowTitle(window), title) == 0)
            return window;
    return nullptr;
}

TEST(WindowSwitch, AWindowResizedBeforeItsFirstFrameDrawsAtItsNewSize) {
    auto window = OpenTestWindow("resized");
    if (!window) GTEST_SKIP() << "no video driver here";
    SDL_Window* sdl = FindWindow("resized");
    ASSERT_NE(sdl, nullptr);
    SDL_SetWindowSize(sdl, kWidth * 2, kHeight * 2);
    SDL_PumpEvents();
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(sdl, &w, &h);
    if (w != kWidth * 2) GTEST_SKIP() << "the display kept the window's size";
    window->SetKeepFrames(true);
    window->BeginFrame(Color::Black());
    window->FillRect({0, 0, static_cast<float>(w), static_cast<float>(h)}, {0, 0, 1, 1});
    window->EndFrame();
    EXPECT_EQ(window->width(), w);
    EXPECT_EQ(window->height(), h);
    const RgbaImage frame = window->Capture();
    ASSERT_EQ(frame.width(), w);
    EXPECT_EQ(frame.At(w - 1, h - 1), kBlue);
}

} // namespace
} // namespace mb::render
