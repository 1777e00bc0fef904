// RGBA images: pixel access, source-over compositing, box downscaling and PNG files through SDL_image.
#include "platform/render/RgbaImage.h"

#include "platform/log/Log.h"
#include "platform/render/PngFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mb::render {

namespace {

// Rounds to the nearest byte; adding a half and truncating does what lround does for these
// values at a fraction of its cost, and the painter calls this for every pixel it touches.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

} // namespace

// Alpha is converted like the colour channels, with no premultiplying: 0.5 becomes 128 (127.5 plus
// the half, truncated).
Rgba8 ToRgba8(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

Color ToColor(Rgba8 p) { return {p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, p.a / 255.0f}; }

// Negative sizes become 0, giving an empty buffer. The buffer length reads the clamped members, so
// width_ and height_ must stay declared before pixels_.
RgbaImage::RgbaImage(int width, int height, Color fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * height_ * 4) {
    Rgba8 p = ToRgba8(fill);
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = p.r;
        pixels_[i + 1] = p.g;
        pixels_[i + 2] = p.b;
        pixels_[i + 3] = p.a;
    }
}

Rgba8 RgbaImage::At(int x, int y) const {
    // Also keeps an empty image from indexing its empty buffer, since no coordinate passes when
    // both sides are 0.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void RgbaImage::Set(int x, int y, Rgba8 pixel) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = pixel.r;
    p[1] = pixel.g;
    p[2] = pixel.b;
    p[3] = pixel.a;
}

// Source over on straight alpha: the channels are weighted by alpha, summed, then divided by the
// resulting alpha. White at 0.5 over opaque black gives outA = 0.5 + 1 × 0.5 = 1 and channels of
// 0.5, stored as 128. Over a transparent pixel the source colour stays as it is and only its alpha
// is sa.
void RgbaImage::Blend(int x, int y, Color c, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    float sa = std::clamp(c.a * coverage, 0.0f, 1.0f);
    // Past this point sa is above 0, and outA is at least sa, so mix never divides by zero.
    if (sa <= 0) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    if (sa >= 1) {   // covers the pixel: what was there does not show
        p[0] = ToByte(c.r);
        p[1] = ToByte(c.g);
        p[2] = ToByte(c.b);
        p[3] = 255;
        return;
    }
    float da = p[3] / 255.0f;
    float outA = sa + da * (1 - sa);
    auto mix = [&](float src, uint8_t dst) {
        return (src * sa + (dst / 255.0f) * da * (1 - sa)) / outA;
    };
    p[0] = ToByte(mix(c.r, p[0]));
    p[1] = ToByte(mix(c.g, p[1]));
    p[2] = ToByte(mix(c.b, p[2]));
    p[3] = ToByte(outA);
}

// The offset may be negative or run past the edges: Blend drops whatever lands outside this image.
void RgbaImage::Draw(const RgbaImage& source, int x, int y) {
    for (int sy = 0; sy < source.height(); ++sy)
        for (int sx = 0; sx < source.width(); ++sx) {
            Rgba8 s = source.At(sx, sy);
            if (s.a == 0) continue;
            Blend(x + sx, y + sy, ToColor(s), 1.0f);
        }
}

// Columns and rows that don't fill a whole block are dropped: a width of 10 at factor 4 gives 2,
// and the last two columns are not read. A factor larger than a side gives an empty image.
RgbaImage RgbaImage::Downscaled(int factor) const {
    if (factor <= 1) return *this;
    RgbaImage out(width_ / factor, height_ / factor);
    const float n = static_cast<float>(factor * factor);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx) {
                    Rgba8 p = At(x * factor + dx, y * factor + dy);
                    // Weighting by alpha keeps the hidden colour of transparent pixels out of the
                    // average. At factor 2, one opaque red pixel and three clear ones sum to r =
                    // 255, a = 1: the result is full red with alpha 1/4, stored as 64.
                    float pa = p.a / 255.0f;
                    r += p.r * pa;
                    g += p.g * pa;
                    b += p.b * pa;
                    a += pa;
                }
            // The block stays transparent, as `out` was filled, and the divisions by `a` are
            // avoided.
            if (a <= 0) continue;
            // Colour is divided by the summed alpha, but alpha by the block's pixel count n.
            out.Set(x, y, {static_cast<uint8_t>(std::lround(std::min(r / a, 255.0f))),
                           static_cast<uint8_t>(std::lround(std::min(g / a, 255.0f))),
                           static_cast<uint8_t>(std::lround(std::min(b / a, 255.0f))), ToByte(a / n)});
        }
    return out;
}

int RgbaImage::CountOpaque(uint8_t minAlpha) const {
    int count = 0;
    // Starts at the first alpha byte and steps a whole pixel.
    for (size_t i = 3; i < pixels_.size(); i += 4)
        if (pixels_[i] > minAlpha) ++count;
    return count;
}

bool RgbaImage::SavePng(const std::string& path) const {
    if (empty()) {
        log::Error("PNG not written, the image is empty: " + path);   // and no file made for it
        return false;
    }
    std::unique_ptr<PngFile> file = PngFile::Open(path);
    return file && file->Write(*this);
}

std::optional<RgbaImage> RgbaImage::LoadPng(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        log::Error("image not read: " + path + ": " + IMG_GetError());
        return std::nullopt;
    }
    RgbaImage image = FromSurface(loaded);
    // The image holds its own copy of the pixels, so the surface is freed before the check and
    // neither outcome leaks it.
    SDL_FreeSurface(loaded);
    if (image.empty()) {
        log::Error("image not converted: " + path + ": " + SDL_GetError());
        return std::nullopt;
    }
    return image;
}

RgbaImage RgbaImage::FromSurface(SDL_Surface* surface) {
    if (!surface) return {};
    // RGBA32 means bytes in the order r, g, b, a on either endianness, the layout of pixels_, so
    // rows can be copied unchanged.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return {};
    RgbaImage image(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    // Copied row by row because the surface's pitch may exceed width × 4, while the image has no
    // padding.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image.data() + static_cast<size_t>(y) * rgba->w * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

} // namespace mb::render
