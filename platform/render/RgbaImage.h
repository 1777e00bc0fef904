// An RGBA image in memory: four bytes a pixel (red, green, blue, alpha, straight alpha), rows top
// to bottom. The painter draws into it, textures upload it, captures and PNG files come back as it.
#pragma once

#include "platform/engine/Math.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SDL_Surface;

namespace mb::render {

/// One pixel as stored.
struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Rgba8&) const = default;
};

class RgbaImage {
public:
    RgbaImage() = default;
    /// A width × height image filled with `fill` (transparent by default).
    RgbaImage(int width, int height, Color fill = Color::Clear());

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    /// Rows of width × 4 bytes, no padding.
    uint8_t* data() { return pixels_.data(); }
    const uint8_t* data() const { return pixels_.data(); }

    /// The pixel at (x, y); coordinates outside the image read as transparent.
    Rgba8 At(int x, int y) const;
    /// Writes one pixel; coordinates outside the image are ignored.
    void Set(int x, int y, Rgba8 pixel);
    /// Composites `color` over the pixel with coverage `coverage` (0 to 1), source over.
    void Blend(int x, int y, Color color, float coverage);
    /// Composites `source` over this image with its top-left corner at (x, y).
    void Draw(const RgbaImage& source, int x, int y);

    /// A copy shrunk by a whole factor with a box filter in premultiplied alpha (for supersampled art).
    RgbaImage Downscaled(int factor) const;
    /// Number of pixels whose alpha is above `minAlpha`.
    int CountOpaque(uint8_t minAlpha = 0) const;

    /// Writes a PNG file; false (logged) when it cannot be written.
    bool SavePng(const std::string& path) const;
    /// The pixels of an SDL surface of any format, converted to RGBA; empty when the conversion
    /// fails. Frees nothing: the caller keeps the surface.
    static RgbaImage FromSurface(SDL_Surface* surface);
    /// Reads a PNG (or any format SDL_image knows); empty (logged) when it cannot be read.
    static std::optional<RgbaImage> LoadPng(const std::string& path);

    bool operator==(const RgbaImage&) const = default;

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
};

/// Converts a 0..1 colour to bytes, clamping.
Rgba8 ToRgba8(Color color);
Color ToColor(Rgba8 pixel);

} // namespace mb::render
