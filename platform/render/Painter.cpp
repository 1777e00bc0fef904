// The software painter. Every shape is a signed distance evaluated at pixel centres; coverage is
// the distance clamped over one pixel, which gives a smooth edge without supersampling.
#include "platform/render/Painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mb::render {

namespace {

// Each fill and stroke method reduces its shape to a bounding box and a distance function in
// drawing units, negative inside, and hands both to FillDistance, the one loop that blends shapes
// into the target. That loop asks Paint::At for the colour at every pixel it touches, so gradients
// are placed in the same units as the shapes, not relative to them. Calls blend over what is
// already in the image, so their order is the stacking order; Clear and DrawImage go to the target
// directly.
float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Projects p onto the segment and clamps to its ends, which is what makes stroke caps round. From
// (0,0) to (10,0), the point (13,4) projects to 1.3, is clamped to 1 and lies 5 away. A segment of
// no length counts as the point a.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 pa = p - a, ba = b - a;
    float len2 = Dot(ba, ba);
    float h = len2 > 0 ? std::clamp(Dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
    return (pa - ba * h).Length();
}

// The radius is capped at half the shorter side, so an oversized one gives a pill: 100 by 40 with
// radius 30 uses 20. q measures from the rectangle shrunk by the radius; outside it the length
// rounds the corners, inside it the larger (negative) component is the depth.
float RoundedRectDistance(Vec2 p, Rect r, float radius) {
    radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) / 2);
    Vec2 c = r.Center();
    Vec2 q{std::fabs(p.x - c.x) - (r.w / 2 - radius), std::fabs(p.y - c.y) - (r.h / 2 - radius)};
    Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    return outside.Length() + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

Rect Grow(Rect r, float by) { return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by}; }

// Points on a horizontal or vertical line give a box with no height or width; StrokePolyline grows
// it by half the stroke before use.
Rect BoundsOf(std::span<const Vec2> points) {
    if (points.empty()) return {};
    float x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
    for (Vec2 p : points) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace

Paint Paint::Solid(Color color) {
    Paint p;
    p.stops = {{0, color}};
    return p;
}

Paint Paint::Linear(Vec2 from, Color fromColor, Vec2 to, Color toColor) {
    Paint p;
    p.kind = Kind::Linear;
    p.from = from;
    p.to = to;
    p.stops = {{0, fromColor}, {1, toColor}};
    return p;
}

Paint Paint::Radial(Vec2 center, float radius, Color inner, Color outer) {
    Paint p;
    p.kind = Kind::Radial;
    p.center = center;
    p.radius = radius;
    p.stops = {{0, inner}, {1, outer}};
    return p;
}

Paint& Paint::AddStop(float at, Color color) {
    stops.push_back({at, color});
    // Lets a stop at 0.5 added after Linear's 0 and 1 land between them, as At needs ascending
    // stops. Being stable, it keeps stops at the same place in the order they were added.
    std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) { return a.at < b.at; });
    return *this;
}

Color Paint::At(Vec2 p) const {
    if (stops.empty()) return Color::Clear();
    if (kind == Kind::Solid || stops.size() == 1) return stops.front().color;
    float t = 0;
    if (kind == Kind::Linear) {
        Vec2 d = to - from;
        float len2 = Dot(d, d);
        // Projection on the gradient line: 0 at from, 1 at to, and beyond that range outside them,
        // where the end colours carry on. A line of no length gives 0, the first colour.
        t = len2 > 0 ? Dot(p - from, d) / len2 : 0;
    } else {
        t = radius > 0 ? (p - center).Length() / radius : 0;
    }
    if (t <= stops.front().at) return stops.front().color;
    for (size_t i = 1; i < stops.size(); ++i) {
        // The first stop at or past t ends the interval. Two stops at 0.5 make a hard edge: the
        // earlier colour shows at exactly 0.5, the later one just after.
        if (t <= stops[i].at) {
            float span = stops[i].at - stops[i - 1].at;
            return Lerp(stops[i - 1].color, stops[i].color, span > 0 ? (t - stops[i - 1].at) / span : 1);
        }
    }
    return stops.back().color;
}

// A scale of zero or less becomes 1, since FillDistance divides by it. The image is held by
// reference and must outlive the painter.
Painter::Painter(RgbaImage& target, float scale) : target_(target), scale_(scale > 0 ? scale : 1) {}

void Painter::Clear(Color color) {
    Rgba8 p = ToRgba8(color);
    for (int y = 0; y < target_.height(); ++y)
        for (int x = 0; x < target_.width(); ++x) target_.Set(x, y, p);
}

void Painter::FillDistance(Rect bounds, const std::function<float(Vec2)>& distance, const Paint& paint) {
    // One pixel of margin so the soft edge is not cut off.
    int x0 = std::max(0, static_cast<int>(std::floor(bounds.x * scale_)) - 1);
    int y0 = std::max(0, static_cast<int>(std::floor(bounds.y * scale_)) - 1);
    // The far edges are exclusive and cut to the image, so shapes partly or wholly outside it need
    // no check of their own. At scale 2, x 10 and width 5 visit columns 19 to 30.
    int x1 = std::min(target_.width(), static_cast<int>(std::ceil((bounds.x + bounds.w) * scale_)) + 1);
    int y1 = std::min(target_.height(), static_cast<int>(std::ceil((bounds.y + bounds.h) * scale_)) + 1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Vec2 p{(x + 0.5f) / scale_, (y + 0.5f) / scale_};
            float pixels = distance(p) * scale_;
            // The distance is in pixels here, so the edge stays one pixel wide at any scale: half
            // a pixel inside gives 1, on the edge 0.5, half a pixel outside 0.
            float coverage = std::clamp(0.5f - pixels, 0.0f, 1.0f);
            if (coverage > 0) target_.Blend(x, y, paint.At(p), coverage);
        }
}

void Painter::FillRect(Rect rect, const Paint& paint) { FillRoundedRect(rect, 0, paint); }

void Painter::FillCircle(Vec2 center, float radius, const Paint& paint) {
    FillDistance({center.x - radius, center.y - radius, radius * 2, radius * 2},
                 [&](Vec2 p) { return (p - center).Length() - radius; }, paint);
}

void Painter::FillEllipse(Vec2 center, Vec2 radii, const Paint& paint) {
    if (radii.x <= 0 || radii.y <= 0) return;
    // Distance estimate f / |grad f| of the implicit ellipse; exact on the axes, close elsewhere.
    FillDistance({center.x - radii.x, center.y - radii.y, radii.x * 2, radii.y * 2},
                 [&](Vec2 p) {
                     Vec2 d = p - center;
                     float k0 = Vec2{d.x / radii.x, d.y / radii.y}.Length();
                     float k1 = Vec2{d.x / (radii.x * radii.x), d.y / (radii.y * radii.y)}.Length();
                     // At the centre the gradient vanishes and the division below would fail; the
                     // nearest edge is the smaller radius away.
                     if (k1 <= 0) return -std::min(radii.x, radii.y);
                     return k0 * (k0 - 1) / k1;
                 },
                 paint);
}

void Painter::FillRoundedRect(Rect rect, float cornerRadius, const Paint& paint) {
    FillDistance(rect, [&](Vec2 p) { return RoundedRectDistance(p, rect, cornerRadius); }, paint);
}

void Painter::FillPolygon(std::span<const Vec2> points, const Paint& paint) {
    if (points.size() < 3) return;
    FillDistance(BoundsOf(points),
                 [&](Vec2 p) {
                     float best = 1e30f;
                     int winding = 0;
                     // j trails i by one and starts at the last point, so the closing edge is
                     // included without repeating the first point.
                     for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
                         Vec2 a = points[j], b = points[i];
                         best = std::min(best, SegmentDistance(p, a, b));
                         float cross = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
                         // An edge counts only when it crosses the height of p, one end inclusive
                         // and the other exclusive, so a vertex shared by two edges is not counted
                         // twice. Crossings in opposite directions cancel out.
                         if (a.y <= p.y) {
                             if (b.y > p.y && cross > 0) ++winding;
                         } else if (b.y <= p.y && cross < 0) {
                             --winding;
                         }
                     }
                     return winding != 0 ? -best : best;
                 },
                 paint);
}

void Painter::FillRing(Vec2 center, float innerRadius, float outerRadius, const Paint& paint) {
    // The band is the circle midway between the radii, thickened by half on both sides: radii 6
    // and 10 give 8 and 2. An inner radius not below the outer one draws nothing.
    float mid = (innerRadius + outerRadius) / 2, half = (outerRadius - innerRadius) / 2;
    if (half <= 0) return;
    FillDistance({center.x - outerRadius, center.y - outerRadius, outerRadius * 2, outerRadius * 2},
                 [&](Vec2 p) { return std::fabs((p - center).Length() - mid) - half; }, paint);
}

void Painter::StrokeLine(Vec2 from, Vec2 to, float width, const Paint& paint) {
    Vec2 pts[] = {from, to};
    StrokePolyline(pts, width, paint);
}

void Painter::StrokePolyline(std::span<const Vec2> points, float width, const Paint& paint) {
    if (points.empty() || width <= 0) return;
    float half = width / 2;
    // One field for the whole line, so joins do not blend twice.
    FillDistance(Grow(BoundsOf(points), half),
                 [&](Vec2 p) {
                     // Starting from the first point makes a single point a round dot as wide as
                     // the stroke.
                     float best = (p - points[0]).Length();
                     for (size_t i = 1; i < points.size(); ++i)
                         best = std::min(best, SegmentDistance(p, points[i - 1], points[i]));
                     return best - half;
                 },
                 paint);
}

void Painter::StrokeArc(Vec2 center, float radius, float fromDegrees, float toDegrees, float width,
                        const Paint& paint) {
    if (width <= 0) return;
    constexpr float kRad = std::numbers::pi_v<float> / 180;
    float span = toDegrees - fromDegrees;
    if (span >= 360) {
        FillRing(center, radius - width / 2, radius + width / 2, paint);
        return;
    }
    // Wraps the sweep into one clockwise turn: 300 to 60 is -240, which becomes 120, and 0 to -90
    // becomes 270. Equal angles leave just a dot from the caps.
    span = std::fmod(span, 360.0f);
    if (span < 0) span += 360;
    float start = fromDegrees * kRad;
    Vec2 a{center.x + radius * std::cos(start), center.y + radius * std::sin(start)};
    Vec2 b{center.x + radius * std::cos(start + span * kRad), center.y + radius * std::sin(start + span * kRad)};
    float half = width / 2;
    FillDistance({center.x - radius - half, center.y - radius - half, (radius + half) * 2, (radius + half) * 2},
                 [&, start, span, a, b](Vec2 p) {
                     Vec2 d = p - center;
                     float angle = std::atan2(d.y, d.x) - start;
                     // The angle is measured clockwise from the start and wrapped to 0 up to a
                     // full turn, so arcs crossing 0 degrees need no special case. Past the sweep,
                     // the nearer end point gives the round cap.
                     angle = std::fmod(angle, 2 * std::numbers::pi_v<float>);
                     if (angle < 0) angle += 2 * std::numbers::pi_v<float>;
                     if (angle <= span * kRad) return std::fabs(d.Length() - radius) - half;
                     return std::min((p - a).Length(), (p - b).Length()) - half;
                 },
                 paint);
}

void Painter::StrokeRoundedRect(Rect rect, float cornerRadius, float width, const Paint& paint) {
    float half = width / 2;
    FillDistance(Grow(rect, half),
                 [&](Vec2 p) { return std::fabs(RoundedRectDistance(p, rect, cornerRadius)) - half; }, paint);
}

void Painter::DrawImage(const RgbaImage& image, Vec2 topLeft) {
    // Rounded to whole pixels, as the image is not resampled: at scale 2, x 1.3 lands on pixel 3.
    target_.Draw(image, static_cast<int>(std::lround(topLeft.x * scale_)),
                 static_cast<int>(std::lround(topLeft.y * scale_)));
}

} // namespace mb::render
