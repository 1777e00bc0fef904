// The SDL_Renderer backend: a window with an accelerated renderer (software when that fails), or
// a software renderer over an RGBA surface for headless runs. A window's first frame is drawn in
// software onto the window's own surface: under a software OpenGL driver the accelerated renderer
// takes longer to create than the whole first frame, which can be on screen meanwhile.
#include "platform/render/Renderer.h"

#include "platform/log/Log.h"
#include "platform/render/DrawClip.h"
#include "platform/render/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace mb::render {

namespace {

Renderer* gCurrent = nullptr;
uint64_t gNextId = 1;

Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f)); }

// The software renderer scales a copy that runs off the target into a scratch surface of the
// whole copy's size: a one-texel edge stretched far off screen (2000 × 960 at 540 × 960) cost
// megabytes every frame. Along an axis one texel long every pixel shows that texel, so the copy
// is cut to the target there, in the whole pixels the renderer truncates it to.
void CutSingleTexelStretch(const SDL_Rect& src, SDL_FRect& dst, Rect target) {
    auto cut = [](int texels, float& at, float& length, float from, float to) {
        if (texels != 1) return;
        const int start = static_cast<int>(at), end = start + std::max(static_cast<int>(length), 1);
        const int first = std::max(start, static_cast<int>(std::floor(from)));
        const int last = std::min(end, static_cast<int>(std::ceil(to)));
        if (first >= last || (first == start && last == end)) return;
        at = static_cast<float>(first);
        length = static_cast<float>(last - first);
    };
    cut(src.w, dst.x, dst.w, target.x, target.x + target.w);
    cut(src.h, dst.y, dst.h, target.y, target.y + target.h);
}

// Draws an upright, untinted copy of a texture that is partly opaque in parts (see SplitDraw.h),
// leaving the pixels the whole blended copy would; false, having drawn nothing, when it must be
// drawn whole. `target` is where draws may land.
bool DrawInParts(Renderer& renderer, Texture& texture, SDL_Texture* t, const SDL_Rect& src, const SDL_FRect& dst,
                 Rect target) {
    // Software only: a window's OpenGL sampler picks the texels of a scaled copy its own way, and
    // its frame time showed no gain from the parts of the copies that could be split.
    if (!renderer.headless()) return false;
    const std::vector<TexelRegion>& regions = texture.regions();
    if (regions.empty()) return false;
    SDL_Renderer* sdl = renderer.sdl();
    // The software renderer truncates the destination's corner and size each on its own.
    const int x = static_cast<int>(dst.x), y = static_cast<int>(dst.y), w = static_cast<int>(dst.w),
              h = static_cast<int>(dst.h);
    if (w <= 0 || h <= 0) return false;
    const TexelRect whole{src.x, src.y, src.w, src.h};
    if (Overlap(whole, {0, 0, texture.width(), texture.height()}) != whole) return false;
    if (w == src.w && h == src.h) {
        for (const TexelRegion& region : regions) {
            const TexelRect part = Overlap(region.rect, whole);
            if (part.empty()) continue;
            SDL_SetTextureBlendMode(t, region.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            const SDL_Rect from{part.x, part.y, part.w, part.h};
            const SDL_Rect to{x + part.x - src.x, y + part.y - src.y, part.w, part.h};
            SDL_RenderCopy(sdl, t, &from, &to);
        }
        return true;
    }
    // The software renderer picks the texels of a clipped scaled copy anew, so only one wholly on
    // the target has the texels the parts are planned for.
    if (x < target.x || y < target.y || x + w > target.x + target.w || y + h > target.y + target.h) return false;
    // A small sprite costs little whole and would keep a scaled picture of its own.
    if (static_cast<double>(w) * h * 8 < static_cast<double>(target.w) * target.h) return false;
    Texture::ScaledParts* parts = texture.PartsFor(whole, w, h);
    if (!parts) return false;
    SDL_Texture* picture = parts->picture->Upload(renderer);
    if (!picture) return false;
    SDL_SetTextureColorMod(picture, 255, 255, 255);
    SDL_SetTextureAlphaMod(picture, 255);
    for (const SplitCopy& copy : parts->copies) {
        SDL_SetTextureBlendMode(picture, copy.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        const SDL_Rect from{copy.source.x, copy.source.y, copy.source.w, copy.source.h};
        const SDL_Rect to{x + copy.dest.x, y + copy.dest.y, copy.dest.w, copy.dest.h};
        SDL_RenderCopy(sdl, picture, &from, &to);
    }
    return true;
}

// SDL keeps a window's surface until the window goes, though nothing draws on it or shows it
// once the accelerated renderer has the window: its pages go back to the system (they read as
// zeros if SDL ever looks at them again).
void GiveBackPixels(SDL_Surface* surface) {
#ifdef __linux__
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<uintptr_t>(surface->pixels);
    const uintptr_t end = begin + static_cast<uintptr_t>(surface->pitch) * static_cast<uintptr_t>(surface->h);
    const uintptr_t first = (begin + page - 1) / page * page, last = end / page * page;
    if (last <= first) return;
    void* at = reinterpret_cast<void*>(first);
    // Shared memory (the X server's image) is freed by a hole; a private buffer by dropping it.
    if (madvise(at, last - first, MADV_REMOVE) != 0) madvise(at, last - first, MADV_DONTNEED);
#else
    (void)surface;
#endif
}

// The GL driver compiles a program for each kind of draw the first time it meets one, in the
// frame that shows it (the title's first, the play screen's first). The accelerated renderer's
// first frame, in the boot scene's wait, draws one pixel of each kind the game draws: pictures
// blended and copied, with sides of a power of two or not (the driver tells them apart), and a
// blended fill. Each leaves the cleared pixel as it was: blended at zero alpha, or copied in
// the clear colour.
void WarmUpDrawKinds(SDL_Renderer* renderer, Color clear) {
    Uint32 white[9];
    std::fill(std::begin(white), std::end(white), 0xffffffffu);
    const SDL_Rect pixel{0, 0, 1, 1};
    for (auto [width, height] : {std::pair{1, 1}, std::pair{3, 1}, std::pair{3, 3}}) {
        SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
        if (!t) continue;
        SDL_UpdateTexture(t, nullptr, white, width * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureAlphaMod(t, 0);
        SDL_RenderCopy(renderer, t, &pixel, &pixel);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(t, Byte(clear.r), Byte(clear.g), Byte(clear.b));
        SDL_SetTextureAlphaMod(t, Byte(clear.a));
        SDL_RenderCopy(renderer, t, &pixel, &pixel);
        SDL_DestroyTexture(t);   // SDL sends the queued copies first
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderFillRect(renderer, &pixel);
}

// The renderer a window keeps: the accelerated one (only an OpenGL window can have it without
// being made anew), else SDL's software renderer on the window, which follows its resizes.
// No vsync: the engine paces frames to the target frame rate itself.
SDL_Renderer* CreateWindowRenderer(SDL_Window* window, bool gl) {
    SDL_Renderer* renderer = gl ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer) {
        if (gl) log::Warning(std::string("accelerated renderer failed, drawing in software: ") + SDL_GetError());
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    return renderer;
}

} // namespace

Renderer* Renderer::Current() { return gCurrent; }

Vec2 ScreenSize() {
    if (gCurrent) return {static_cast<float>(gCurrent->width()), static_cast<float>(gCurrent->height())};
    return {1080, 1920};
}

bool Renderer::MakeCurrent() {
    if (gCurrent) {
        log::Error("a second renderer was asked for while one lives");
        return false;
    }
    id_ = gNextId++;
    gCurrent = this;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    return true;
}

std::unique_ptr<Renderer> Renderer::OpenWindow(const std::string& title, int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log::Error(std::string("video driver not started: ") + SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<Renderer> r(new Renderer());
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // OpenGL from the start: the accelerated renderer would otherwise hide the window and make it
    // anew, after its first frame was shown.
    r->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  flags | SDL_WINDOW_OPENGL);
    r->glWindow_ = r->window_ != nullptr;
    if (!r->window_) {
        const std::string why = SDL_GetError();
        r->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                      flags);
        if (r->window_) log::Warning("no OpenGL window, drawing in software: " + why);
    }
    if (!r->window_) {
        log::Error(std::string("window not opened: ") + SDL_GetError());
        return nullptr;
    }
    if (!r->DrawOnWindowSurface()) {
        SDL_Renderer* renderer = CreateWindowRenderer(r->window_, r->glWindow_);
        if (!renderer) {
            log::Error(std::string("renderer not created: ") + SDL_GetError());
            return nullptr;
        }
        r->Adopt(renderer);
    }
    if (!r->MakeCurrent()) return nullptr;
    return r;
}

bool Renderer::DrawOnWindowSurface() {
    // Else SDL may back the surface with a texture of an OpenGL renderer of its own, tied to the
    // window: the very cost this spares, and the window could take no other renderer.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return false;
    // On a scaled desktop the surface has fewer pixels than the accelerated renderer will: the
    // first frame would be laid out for another screen.
    if (surface->w != w || surface->h != h) {
        GiveBackPixels(surface);
        return false;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) return false;
    windowSurface_ = surface;
    Adopt(renderer);
    return true;
}

void Renderer::LeaveWindowSurface() {
    switchDue_ = false;
    SDL_Renderer* renderer = CreateWindowRenderer(window_, glWindow_);
    if (!renderer) {
        // SDL keeps a replaced surface until it is asked for a new one, so the frames still land
        // somewhere; they show until the window is resized.
        log::Error(std::string("window renderer not created, drawing on the first surface: ") + SDL_GetError());
        keepSurface_ = true;
        return;
    }
    // SDL frees the software copies of the textures with the old renderer; the new identity has
    // every texture uploaded again (those that dropped their pixels draw them again).
    SDL_DestroyRenderer(renderer_);
    id_ = gNextId++;
    Adopt(renderer);
    if (!software_) GiveBackPixels(windowSurface_);   // SDL's software renderer draws on it still
    windowSurface_ = nullptr;
}

void Renderer::Adopt(SDL_Renderer* renderer) {
    renderer_ = renderer;
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    warmUpDue_ = !software_;   // whichever way a window gets its accelerated renderer
    SDL_GetRendererOutputSize(renderer_, &width_, &height_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

std::unique_ptr<Renderer> Renderer::CreateHeadless(int width, int height) {
    if (width <= 0 || height <= 0) {
        log::Error("headless renderer needs a positive size");
        return nullptr;
    }
    std::unique_ptr<Renderer> r(new Renderer());
    r->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!r->surface_) {
        log::Error(std::string("headless surface not created: ") + SDL_GetError());
        return nullptr;
    }
    r->renderer_ = SDL_CreateSoftwareRenderer(r->surface_);
    if (!r->renderer_) {
        log::Error(std::string("software renderer not created: ") + SDL_GetError());
        SDL_FreeSurface(r->surface_);
        r->surface_ = nullptr;
        return nullptr;
    }
    r->width_ = width;
    r->height_ = height;
    r->software_ = true;
    if (!r->MakeCurrent()) return nullptr;
    return r;
}

Renderer::~Renderer() {
    // SDL frees every texture of the renderer with it; textures notice through the id.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) SDL_DestroyWindow(window_);
    if (gCurrent == this) gCurrent = nullptr;
}

void Renderer::ResizeHeadless(int width, int height) {
    if (!surface_ || width <= 0 || height <= 0) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
        log::Error(std::string("headless resize failed: ") + SDL_GetError());
        if (surface) SDL_FreeSurface(surface);
        return;
    }
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
    surface_ = surface;
    renderer_ = renderer;
    width_ = width;
    height_ = height;
    id_ = gNextId++;   // old uploads died with the old renderer
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void Renderer::BeginFrame(Color clear) {
    if (windowSurface_) {
        // The first frame is on screen: the accelerated renderer is made now. A window resized
        // meanwhile has a new surface, so it is left at once rather than drawn onto the old one.
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(window_, &w, &h);
        if (!keepSurface_ && (switchDue_ || w != windowSurface_->w || h != windowSurface_->h)) LeaveWindowSurface();
    }
    if (window_) SDL_GetRendererOutputSize(renderer_, &width_, &height_);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    clip_.reset();
    largestDrawSide_ = 0;
    SDL_SetRenderDrawColor(renderer_, Byte(clear.r), Byte(clear.g), Byte(clear.b), Byte(clear.a));
    SDL_RenderClear(renderer_);
    if (warmUpDue_) {
        warmUpDue_ = false;
        WarmUpDrawKinds(renderer_, clear);
    }
    inFrame_ = true;
}

void Renderer::EndFrame() {
    inFrame_ = false;
    if (headless()) {
        SDL_RenderFlush(renderer_);
        return;
    }
    if (keepFrames_) keptFrame_ = ReadPixels();
    SDL_RenderPresent(renderer_);
    if (windowSurface_) {
        SDL_UpdateWindowSurface(window_);   // fails only for a surface SDL replaced; the next frame leaves it
        switchDue_ = true;
    }
}

void Renderer::DrawTexture(Texture& texture, const Rect* source, Rect dest, float degrees, Vec2 center, bool flipX,
                           bool flipY, Color tint) {
    SDL_Texture* t = texture.Upload(*this);
    if (!t) return;
    const Rect whole{0, 0, static_cast<float>(texture.width()), static_cast<float>(texture.height())};
    const Rect texels = source ? Rect{std::round(source->x), std::round(source->y), std::round(source->w),
                                      std::round(source->h)}
                               : whole;
    const std::optional<TextureCopy> copy = ClipCopy({texels, dest, degrees, center, flipX, flipY}, drawTarget());
    if (!copy) return;
    largestDrawSide_ = std::max({largestDrawSide_, copy->dest.w, copy->dest.h});
    SDL_SetTextureColorMod(t, Byte(tint.r), Byte(tint.g), Byte(tint.b));
    SDL_SetTextureAlphaMod(t, Byte(tint.a));
    // An opaque picture drawn upright at full alpha covers what is under it: a plain copy does
    // the same for less (a turned one leaves corners that must stay blended).
    const bool cover = texture.opaque() && Byte(tint.a) == 255 && degrees == 0;
    SDL_SetTextureBlendMode(t, cover ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    const SDL_Rect src{static_cast<int>(copy->source.x), static_cast<int>(copy->source.y),
                       static_cast<int>(copy->source.w), static_cast<int>(copy->source.h)};
    SDL_FRect dst{copy->dest.x, copy->dest.y, copy->dest.w, copy->dest.h};
    const SDL_FPoint c{copy->center.x, copy->center.y};
    const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    if (software_ && degrees == 0 && flip == 0) CutSingleTexelStretch(src, dst, drawTarget());
    // A partly opaque sprite drawn plainly: its solid parts are copied, its empty ones skipped.
    const bool plain = Byte(tint.r) == 255 && Byte(tint.g) == 255 && Byte(tint.b) == 255 && Byte(tint.a) == 255 &&
                       degrees == 0 && flip == 0;
    if (plain && !cover && DrawInParts(*this, texture, t, src, dst, drawTarget())) return;
    if (degrees == 0 && flip == 0)
        SDL_RenderCopyF(renderer_, t, &src, &dst);
    else
        SDL_RenderCopyExF(renderer_, t, &src, &dst, degrees, &c, static_cast<SDL_RendererFlip>(flip));
}

void Renderer::DrawTexture(Texture& texture, Rect dest, Color tint) {
    DrawTexture(texture, nullptr, dest, 0, {dest.w / 2, dest.h / 2}, false, false, tint);
}

void Renderer::FillRect(Rect rect, Color color) {
    const std::optional<Rect> cut = ClipFill(rect, drawTarget());
    if (!cut) return;
    largestDrawSide_ = std::max({largestDrawSide_, cut->w, cut->h});
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a));
    const SDL_FRect r{cut->x, cut->y, cut->w, cut->h};
    SDL_RenderFillRectF(renderer_, &r);
}

void Renderer::SetClip(std::optional<Rect> clip) {
    if (!clip) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        clip_.reset();
        return;
    }
    SDL_Rect r{static_cast<int>(std::floor(clip->x)), static_cast<int>(std::floor(clip->y)),
               static_cast<int>(std::ceil(clip->w)), static_cast<int>(std::ceil(clip->h))};
    SDL_RenderSetClipRect(renderer_, &r);
    clip_ = Rect{static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w), static_cast<float>(r.h)};
}

Rect Renderer::drawTarget() const {
    const Rect output{0, 0, static_cast<float>(width_), static_cast<float>(height_)};
    return clip_ ? Intersect(output, *clip_) : output;
}

RgbaImage Renderer::ReadPixels() const {
    RgbaImage image(width_, height_);
    SDL_RenderFlush(renderer_);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.data(), width_ * 4) != 0) {
        log::Error(std::string("frame not read: ") + SDL_GetError());
        return {};
    }
    return image;
}

bool Renderer::WantsFrame() {
    if (!drawOnDemand_ || frameRequested_) {
        frameRequested_ = false;
        return true;
    }
    return false;
}

RgbaImage Renderer::Capture() {
    if (!headless() && !inFrame_ && keepFrames_) return keptFrame_;
    // Between frames a headless capture draws the state it finds, whether or not the last frame
    // was drawn: sequences that run after a frame's drawing may have changed it since.
    if (headless() && !inFrame_ && drawFrame_) drawFrame_();
    return ReadPixels();
}

bool Renderer::SaveScreenshot(const std::string& path) {
    RgbaImage frame = Capture();
    return frame.SavePng(path);
}

} // namespace mb::render
