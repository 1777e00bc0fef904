// A picture kept small while it waits for its first draw. Our art is flat colour, soft gradients
// and clear margins, so deflated it is a few per cent of its size, and inflating it at the first
// upload costs a small share of drawing it again. Internal to the art library.
#pragma once

#include "platform/render/RgbaImage.h"

#include <cstdint>
#include <vector>

namespace mb::art {

class PackedPixels {
public:
    PackedPixels() = default;
    /// Deflates the pixels; empty when that failed (the caller keeps them as they are).
    static PackedPixels Pack(const render::RgbaImage& image);

    bool empty() const { return bytes_.empty(); }
    int width() const { return width_; }
    int height() const { return height_; }
    /// The deflated size, in bytes.
    size_t size() const { return bytes_.size(); }
    /// The pixels again; an empty image (logged) when they do not inflate to their size.
    render::RgbaImage Unpack() const;

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> bytes_;
};

} // namespace mb::art
