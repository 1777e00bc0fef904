// The software painter: anti-aliased vector shapes drawn into an RGBA image. The game draws all
// of its art with it once at start (pieces with faces, the box, buttons, effects) and uploads the
// results as textures. Shapes are signed-distance fields with one pixel of soft edge, so drawing at
// twice the size and calling RgbaImage::Downscaled(2) gives crisp results.
//
// Coordinates are in drawing units, origin top left, y down; a unit is `scale` pixels. Angles are
// degrees, 0 pointing right, growing clockwise on the image.
#pragma once

#include "platform/engine/Math.h"
#include "platform/render/RgbaImage.h"

#include <functional>
#include <span>
#include <vector>

namespace mb::render {

/// How a shape is filled: one colour, or a linear or radial gradient through colour stops.
struct Paint {
    enum class Kind { Solid, Linear, Radial };
    struct Stop {
        float at;   // 0 to 1 along the gradient
        Color color;
    };
    Kind kind = Kind::Solid;
    std::vector<Stop> stops{{0, Color::White()}};
    Vec2 from, to;      // linear: the line from stop 0 to stop 1
    Vec2 center;        // radial
    float radius = 1;   // radial

    static Paint Solid(Color color);
    static Paint Linear(Vec2 from, Color fromColor, Vec2 to, Color toColor);
    static Paint Radial(Vec2 center, float radius, Color inner, Color outer);
    /// Adds a stop; stops must be added in increasing order of `at`.
    Paint& AddStop(float at, Color color);
    /// The colour at a point in drawing units.
    Color At(Vec2 p) const;
};

class Painter {
public:
    /// Draws into `target`; one drawing unit is `scale` pixels.
    explicit Painter(RgbaImage& target, float scale = 1);

    /// Fills the whole image with one colour (no blending).
    void Clear(Color color);
    void FillRect(Rect rect, const Paint& paint);
    void FillCircle(Vec2 center, float radius, const Paint& paint);
    void FillEllipse(Vec2 center, Vec2 radii, const Paint& paint);
    void FillRoundedRect(Rect rect, float cornerRadius, const Paint& paint);
    /// A closed polygon (non-zero winding), any number of points from three up.
    void FillPolygon(std::span<const Vec2> points, const Paint& paint);
    /// A band between two circles.
    void FillRing(Vec2 center, float innerRadius, float outerRadius, const Paint& paint);
    /// A thick segment with round caps.
    void StrokeLine(Vec2 from, Vec2 to, float width, const Paint& paint);
    /// Connected thick segments with round joins.
    void StrokePolyline(std::span<const Vec2> points, float width, const Paint& paint);
    /// A thick circular arc with round caps, from `fromDegrees` clockwise to `toDegrees`.
    void StrokeArc(Vec2 center, float radius, float fromDegrees, float toDegrees, float width, const Paint& paint);
    /// The outline of a rounded rectangle, centred on its edge.
    void StrokeRoundedRect(Rect rect, float cornerRadius, float width, const Paint& paint);
    /// Composites an image with its top-left corner at `topLeft` (drawing units), unscaled.
    void DrawImage(const RgbaImage& image, Vec2 topLeft);

    /// Draws any shape given as a signed distance (drawing units, negative inside) over a box.
    void FillDistance(Rect bounds, const std::function<float(Vec2)>& distance, const Paint& paint);

    RgbaImage& target() { return target_; }
    float scale() const { return scale_; }

private:
    RgbaImage& target_;
    float scale_;
};

} // namespace mb::render
