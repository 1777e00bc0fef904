// Texture uploads and sprite geometry.
#include "platform/render/Texture.h"

#include "platform/log/Log.h"
#include "platform/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace mb::render {

namespace {

// Pixels dropped after their upload leave holes that the heap keeps; once a few MiB have gone
// (a new screen's first frames), their pages are given back to the system.
constexpr size_t kGiveBackAfter = 2u << 20;

void DropPixels(RgbaImage& image) {
    const size_t bytes = static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()) * 4;
    image = RgbaImage();
    static std::atomic<size_t> dropped{0};
    if (dropped.fetch_add(bytes) + bytes < kGiveBackAfter) return;
    dropped = 0;
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

bool AllOpaque(const RgbaImage& image) {
    if (image.empty()) return false;
    const uint8_t* p = image.data();
    const size_t bytes = static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()) * 4;
    for (size_t i = 3; i < bytes; i += 4)
        if (p[i] != 255) return false;
    return true;
}

} // namespace

Texture::Texture(RgbaImage image, std::string name)
    : name_(std::move(name)), image_(std::move(image)), width_(image_.width()), height_(image_.height()),
      opaque_(AllOpaque(image_)), regions_(opaque_ ? std::vector<TexelRegion>{} : FindRegions(image_)) {}

Texture::Texture(int width, int height, std::function<RgbaImage()> draw, std::string name)
    : name_(std::move(name)), width_(std::max(width, 0)), height_(std::max(height, 0)), redraw_(std::move(draw)),
      learned_(false) {}

Texture::~Texture() { Release(); }

std::shared_ptr<Texture> Texture::FromPng(const std::string& path) {
    auto image = RgbaImage::LoadPng(path);
    if (!image) return nullptr;
    return std::make_shared<Texture>(std::move(*image), path);
}

void Texture::Release() {
    // A texture of a renderer that is gone was freed with it.
    Renderer* current = Renderer::Current();
    if (sdl_ && current && current->id() == rendererId_) SDL_DestroyTexture(sdl_);
    sdl_ = nullptr;
    rendererId_ = 0;
}

void Texture::Replace(RgbaImage image) {
    bool sameSize = image.width() == width_ && image.height() == height_;
    image_ = std::move(image);
    width_ = image_.width();
    height_ = image_.height();
    learned_ = true;
    opaque_ = AllOpaque(image_);
    regions_ = opaque_ ? std::vector<TexelRegion>{} : FindRegions(image_);
    parts_.clear();
    partsMade_ = 0;
    redraw_ = nullptr;   // the redraw would bring back the old pixels
    if (!sameSize) Release();
    dirty_ = true;
}

void Texture::DropPixelsOnUpload(std::function<RgbaImage()> redraw) {
    redraw_ = std::move(redraw);
    if (redraw_ && sdl_ && !dirty_) image_ = RgbaImage();
}

void Texture::Redraw() const {
    if (!image_.empty() || !redraw_) return;
    RgbaImage again = redraw_();
    // A redraw of another size would not fit the renderer's copy or the sprites cut from it.
    if (again.width() != width_ || again.height() != height_) {
        log::Error("texture redrawn at another size: " + name_);
        again = RgbaImage(width_, height_);
    }
    image_ = std::move(again);
    if (!learned_) {
        learned_ = true;
        opaque_ = AllOpaque(image_);
        regions_ = opaque_ ? std::vector<TexelRegion>{} : FindRegions(image_);
    }
}

const RgbaImage& Texture::image() const {
    Redraw();
    return image_;
}

SDL_Texture* Texture::Upload(Renderer& renderer) {
    if (width_ <= 0 || height_ <= 0) return nullptr;
    if (sdl_ && rendererId_ != renderer.id()) {
        sdl_ = nullptr;   // freed with its renderer
        dirty_ = true;
    }
    if (sdl_ && !dirty_) {
        if (redraw_ && !image_.empty()) DropPixels(image_);   // a reader's redrawn copy
        return sdl_;
    }
    Redraw();
    if (image_.empty()) return nullptr;
    if (!sdl_) {
        sdl_ = SDL_CreateTexture(renderer.sdl(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image_.width(),
                                 image_.height());
        if (!sdl_) {
            log::Error("texture not created: " + name_ + ": " + SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(sdl_, SDL_BLENDMODE_BLEND);
        rendererId_ = renderer.id();
        dirty_ = true;
    }
    if (dirty_) {
        SDL_UpdateTexture(sdl_, nullptr, image_.data(), image_.width() * 4);
        dirty_ = false;
        ++uploads_;
    }
    if (redraw_) DropPixels(image_);   // the renderer has them now
    return sdl_;
}

Texture::ScaledParts* Texture::PartsFor(TexelRect source, int w, int h) {
    // A texture drawn at ever new sizes would scale a picture every frame for nothing.
    constexpr int kMaxMade = 8;
    constexpr size_t kKept = 2;
    if (regions_.empty()) return nullptr;
    for (size_t i = 0; i < parts_.size(); ++i) {
        if (parts_[i].source != source || parts_[i].w != w || parts_[i].h != h) continue;
        std::rotate(parts_.begin(), parts_.begin() + static_cast<long>(i), parts_.begin() + static_cast<long>(i) + 1);
        return parts_.front().parts.get();
    }
    if (partsMade_ >= kMaxMade) return nullptr;
    // A size seen for the first time is drawn whole: the iris and the panels' pop draw every
    // size once, and a picture per frame would cost its memory for nothing.
    const auto same = [&](const Ask& ask) { return ask.source == source && ask.w == w && ask.h == h; };
    if (!same(asked_[0]) && !same(asked_[1])) {
        asked_[1] = asked_[0];
        asked_[0] = {source, w, h};
        return nullptr;
    }
    ++partsMade_;
    PartsEntry entry{source, w, h, nullptr};
    if (std::optional<std::vector<SplitCopy>> copies = PlanScaledSplit(regions_, source, w, h)) {
        auto parts = std::make_unique<ScaledParts>();
        parts->source = source;
        parts->w = w;
        parts->h = h;
        parts->copies = std::move(*copies);
        parts->picture = std::make_shared<Texture>(ScaleNearest(image(), source, w, h, kPictureStretch), name_ + " scaled");
        // The picture keeps no pixels of its own once uploaded: it scales them again from ours.
        parts->picture->DropPixelsOnUpload([this, source, w, h] { return ScaleNearest(image(), source, w, h, kPictureStretch); });
        entry.parts = std::move(parts);
    }
    parts_.insert(parts_.begin(), std::move(entry));
    if (parts_.size() > kKept) parts_.pop_back();
    return parts_.front().parts.get();
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, float pixelsPerUnit, Vec2 pivot,
                                       std::string name) {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = name.empty() && texture ? texture->name() : std::move(name);
    sprite->texture = std::move(texture);
    sprite->pixelsPerUnit = pixelsPerUnit;
    sprite->pivot = pivot;
    return sprite;
}

Rect Sprite::pixelRect() const {
    if (rect.w > 0 && rect.h > 0) return rect;
    if (!texture) return {};
    return {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
}

Vec2 Sprite::worldSize() const {
    Rect r = pixelRect();
    float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    return {r.w / ppu, r.h / ppu};
}

} // namespace mb::render
