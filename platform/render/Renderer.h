// The drawing backend over SDL_Renderer. Two kinds share every drawing call: a real window
// (vsync off; the game caps its own frame rate) and a headless software renderer drawing into an
// RGBA surface, which needs no video driver and keeps each frame for captures.
// A window draws its first frame in software onto its own surface, since creating the OpenGL
// renderer costs more than that frame; the next frame begins on the accelerated renderer.
// One renderer exists at a time; it is the current one while it lives. Main thread only.
#pragma once

#include "platform/engine/Math.h"
#include "platform/render/RgbaImage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;

namespace mb::render {

class Texture;

class Renderer {
public:
    /// Opens a window of `width` × `height` pixels; nullptr (logged) when the video driver fails.
    /// Its first frame is drawn in software; the second begins on the accelerated renderer (in
    /// software still, logged once, when there is none), and every texture is uploaded anew then.
    static std::unique_ptr<Renderer> OpenWindow(const std::string& title, int width, int height);
    /// A software renderer on an RGBA surface of `width` × `height`; no window, no video driver.
    static std::unique_ptr<Renderer> CreateHeadless(int width, int height);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// The living renderer, or nullptr.
    static Renderer* Current();

    bool headless() const { return surface_ != nullptr; }
    /// Whether SDL's software renderer draws: headless, a window's first frame, or a window
    /// that has no accelerated renderer.
    bool software() const { return software_; }
    /// Output size in pixels (a window's drawable size follows its resizes).
    int width() const { return width_; }
    int height() const { return height_; }
    /// Changes the surface size of a headless renderer (the frame is cleared); ignored for a window.
    void ResizeHeadless(int width, int height);

    /// Starts a frame cleared to `clear`.
    void BeginFrame(Color clear);
    /// Ends the frame: a window presents it, a headless renderer keeps it for captures.
    void EndFrame();

    /// Draws `texture` (or its `source` part, in texture pixels) into `dest` (screen pixels,
    /// origin top left), turned clockwise by `degrees` about `center` (relative to dest's corner),
    /// mirrored as asked, multiplied by `tint`. Only the part that lands on drawTarget() reaches
    /// SDL, however far the destination reaches past the screen.
    void DrawTexture(Texture& texture, const Rect* source, Rect dest, float degrees, Vec2 center, bool flipX,
                     bool flipY, Color tint);
    /// Draws `texture` whole into `dest`, tinted.
    void DrawTexture(Texture& texture, Rect dest, Color tint = Color::White());
    /// Blends a rectangle of one colour.
    void FillRect(Rect rect, Color color);
    /// Limits drawing to `clip` (screen pixels) until it is reset with std::nullopt.
    void SetClip(std::optional<Rect> clip);
    /// Every draw is cut to this before SDL sees it: the output, within the clip when one is set.
    Rect drawTarget() const;
    /// The longest side of any rectangle handed to SDL in this frame (between frames, the last
    /// one): what bounds SDL's scratch surfaces, watched by tests.
    float largestDrawSide() const { return largestDrawSide_; }

    /// The pixels drawn so far in this frame or, between frames, the current state drawn anew
    /// (headless), or the last frame kept by SetKeepFrames (window).
    RgbaImage Capture();
    /// Writes Capture() as a PNG file; false (logged) on failure.
    bool SaveScreenshot(const std::string& path);

    /// Headless only: frames are drawn only when their pixels are wanted (a capture, or a
    /// RequestFrame before the render phase), since drawing is nearly all of a headless frame's
    /// cost and changes no state of the game.
    void SetDrawOnDemand(bool on) { drawOnDemand_ = on && headless(); }
    bool drawOnDemand() const { return drawOnDemand_; }
    /// Asks the coming render phase to draw, for a capture at the end of this frame.
    void RequestFrame() { frameRequested_ = true; }
    /// The render phase asks this once a frame: true when it should draw. A skipped frame leaves
    /// the surface behind the game's state until the next draw.
    bool WantsFrame();
    /// What draws one whole frame; Capture calls it when the surface is behind.
    void SetFrameDrawer(std::function<void()> draw) { drawFrame_ = std::move(draw); }
    /// A window keeps a copy of every frame before presenting it, so that Capture works between frames.
    void SetKeepFrames(bool keep) { keepFrames_ = keep; }

    /// For backends only (texture uploads): the SDL renderer and its identity.
    SDL_Renderer* sdl() const { return renderer_; }
    uint64_t id() const { return id_; }

private:
    Renderer() = default;
    bool MakeCurrent();
    bool DrawOnWindowSurface();
    void LeaveWindowSurface();
    void Adopt(SDL_Renderer* renderer);
    RgbaImage ReadPixels() const;

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    // The window's own surface while its first frame is drawn onto it in software (the window owns it).
    SDL_Surface* windowSurface_ = nullptr;
    bool glWindow_ = false;
    bool switchDue_ = false;     // the window's first frame is presented
    bool keepSurface_ = false;   // no other renderer could be made for the window
    bool warmUpDue_ = false;     // the accelerated renderer has drawn nothing yet
    bool software_ = false;
    SDL_Renderer* renderer_ = nullptr;
    int width_ = 0, height_ = 0;
    uint64_t id_ = 0;
    bool inFrame_ = false;
    std::optional<Rect> clip_;
    float largestDrawSide_ = 0;
    bool keepFrames_ = false;
    RgbaImage keptFrame_;
    bool drawOnDemand_ = false;
    bool frameRequested_ = false;
    std::function<void()> drawFrame_;
};

/// The screen size in pixels: the current renderer's, or 1080 × 1920 when there is none.
Vec2 ScreenSize();

} // namespace mb::render
