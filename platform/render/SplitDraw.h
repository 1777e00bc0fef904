// Drawing a big sprite in parts: the parts that are wholly opaque are copied without blending,
// the wholly transparent ones are not drawn at all, and only the rest is blended. The box and
// its frame cover most of the play area and are mostly solid wood or empty hole, so blending
// every pixel of them was much of a drawn frame's cost in software, where alone this is used.
//
// The parts must leave the very pixels the whole blended copy leaves. A copy at its own size
// (1:1) cuts anywhere. A scaled one does not: SDL's software renderer picks the texel of each
// pixel in 16.16 fixed point over the whole copy, so a part scaled on its own lands a texel off
// here and there, and a blend at 1:1 rounds otherwise than a scaled one. So the parts of a scaled
// draw come from a picture scaled once as the whole copy would be (`NearestAxis`), with every
// pixel doubled across: each part is then a copy at exactly twice the width, which picks
// the doubled pixels exactly and still takes the renderer's scaled path and its rounding.
#pragma once

#include "platform/render/RgbaImage.h"

#include <optional>
#include <vector>

namespace mb::render {

/// A rectangle of whole texels or pixels, origin top left.
struct TexelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    bool operator==(const TexelRect&) const = default;
};

TexelRect Overlap(TexelRect a, TexelRect b);

/// A part of a texture: wholly opaque, or to be blended. Wholly transparent parts are left out.
struct TexelRegion {
    TexelRect rect;
    bool opaque = false;
};

/// A few large opaque rectangles found greedily, then the rest cut into rectangles that are
/// opaque, blended or left out (no alpha anywhere). Empty when the image has no large opaque or
/// transparent part, or is too small for the parts to pay.
std::vector<TexelRegion> FindRegions(const RgbaImage& image);

/// Which texel each pixel takes when SDL's software renderer scales `texels` texels to `pixels`
/// pixels with nearest sampling: 16.16 fixed point, from the middle of each pixel.
class NearestAxis {
public:
    NearestAxis(int texels, int pixels);
    int texels() const { return texels_; }
    int pixels() const { return pixels_; }
    /// The texel (0 to texels - 1) of `pixel` (0 to pixels - 1).
    int TexelAt(int pixel) const;
    /// The first pixel whose texel is `texel` or later; pixels() when there is none.
    int FirstPixelOf(int texel) const;

private:
    int texels_, pixels_;
    std::vector<int> texelOf_;   // per pixel
};

/// How many times the scaled picture repeats each pixel across.
inline constexpr int kPictureStretch = 2;

/// One copy of a scaled split draw: `source` of the scaled picture to `dest`, relative to the
/// whole copy's corner, without blending when `opaque`.
struct SplitCopy {
    TexelRect source;
    TexelRect dest;
    bool opaque = false;
};

/// The copies that draw `source` of a texture cut into `regions` scaled to `w` × `h` pixels, as
/// the whole blended copy would; std::nullopt when the parts would save too little.
std::optional<std::vector<SplitCopy>> PlanScaledSplit(const std::vector<TexelRegion>& regions, TexelRect source, int w, int h);

/// `source` of `image` scaled to `w` × `h` with the texels NearestAxis picks, each pixel
/// repeated `stretch` times across.
RgbaImage ScaleNearest(const RgbaImage& image, TexelRect source, int w, int h, int stretch = 1);

} // namespace mb::render
