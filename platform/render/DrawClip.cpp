// The visible part of a copy: the target's corners are taken into the copy's own unturned frame,
// the box they span there is cut from the destination, and the cut is widened to whole texels.
#include "platform/render/DrawClip.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace mb::render {

namespace {

bool Finite(Rect r) { return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h); }

// One axis of a cut: where the kept texels start in the source and in the destination's frame.
struct Span {
    float source, sourceLength;
    float local, localLength;
};

// Keeps the texels seen between `lo` and `hi` (the destination's own frame, 0 to destLength),
// plus one texel of margin; a mirrored axis reads the texels from the far end.
Span CutAxis(float sourceStart, float sourceLength, float destLength, bool mirrored, float lo, float hi) {
    const float perTexel = destLength / sourceLength;
    float t0 = lo / perTexel, t1 = hi / perTexel;
    if (mirrored) {
        const float m0 = sourceLength - t1, m1 = sourceLength - t0;
        t0 = m0;
        t1 = m1;
    }
    const float a = std::max(0.0f, std::floor(t0) - 1), b = std::min(sourceLength, std::ceil(t1) + 1);
    if (a <= 0 && b >= sourceLength) return {sourceStart, sourceLength, 0, destLength};
    const float local = mirrored ? (sourceLength - b) * perTexel : a * perTexel;
    return {sourceStart + a, b - a, local, (b - a) * perTexel};
}

// Moves the near edge of [lo, lo + length) in whole pixels to just outside [targetLo, targetHi),
// and the far edge likewise: SDL truncates position and size separately, and whole steps keep
// both fractions.
void CutWhole(float& lo, float& length, float targetLo, float targetHi) {
    if (lo < targetLo - 1) {
        const float n = std::floor(targetLo - 1 - lo);
        lo += n;
        length -= n;
    }
    const float hi = lo + length;
    if (hi > targetHi + 1) length -= std::floor(hi - (targetHi + 1));
}

} // namespace

Rect Intersect(Rect a, Rect b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

std::optional<TextureCopy> ClipCopy(const TextureCopy& copy, Rect target) {
    const Rect& d = copy.dest;
    const Rect& s = copy.source;
    if (!Finite(d) || !Finite(s) || !Finite(target) || !std::isfinite(copy.degrees) || !std::isfinite(copy.center.x) ||
        !std::isfinite(copy.center.y))
        return std::nullopt;
    if (d.w <= 0 || d.h <= 0 || s.w <= 0 || s.h <= 0 || target.w <= 0 || target.h <= 0) return std::nullopt;

    // A clockwise turn on a y-down screen; undone on the target's corners. No turn stays exact.
    float cosine = 1, sine = 0;
    if (copy.degrees != 0) {
        const float radians = copy.degrees * std::numbers::pi_v<float> / 180;
        cosine = std::cos(radians);
        sine = std::sin(radians);
    }
    const Vec2 pivot{d.x + copy.center.x, d.y + copy.center.y};
    float u0 = std::numeric_limits<float>::max(), v0 = u0, u1 = -u0, v1 = -u0;
    const Vec2 corners[] = {{target.x, target.y},
                            {target.x + target.w, target.y},
                            {target.x, target.y + target.h},
                            {target.x + target.w, target.y + target.h}};
    for (Vec2 p : corners) {
        const Vec2 q = p - pivot;
        const float u = copy.center.x + cosine * q.x + sine * q.y;
        const float v = copy.center.y - sine * q.x + cosine * q.y;
        u0 = std::min(u0, u);
        u1 = std::max(u1, u);
        v0 = std::min(v0, v);
        v1 = std::max(v1, v);
    }
    u0 = std::max(u0, 0.0f);
    v0 = std::max(v0, 0.0f);
    u1 = std::min(u1, d.w);
    v1 = std::min(v1, d.h);
    if (u0 >= u1 || v0 >= v1) return std::nullopt;
    if (u0 <= 0 && v0 <= 0 && u1 >= d.w && v1 >= d.h) return copy;

    const Span x = CutAxis(s.x, s.w, d.w, copy.flipX, u0, u1);
    const Span y = CutAxis(s.y, s.h, d.h, copy.flipY, v0, v1);
    TextureCopy cut = copy;
    cut.source = {x.source, y.source, x.sourceLength, y.sourceLength};
    cut.dest = {d.x + x.local, d.y + y.local, x.localLength, y.localLength};
    cut.center = {copy.center.x - x.local, copy.center.y - y.local};
    return cut;
}

std::optional<Rect> ClipFill(Rect rect, Rect target) {
    if (!Finite(rect) || !Finite(target) || rect.w <= 0 || rect.h <= 0) return std::nullopt;
    if (rect.x >= target.x + target.w || rect.y >= target.y + target.h || rect.x + rect.w <= target.x ||
        rect.y + rect.h <= target.y)
        return std::nullopt;
    CutWhole(rect.x, rect.w, target.x, target.x + target.w);
    CutWhole(rect.y, rect.h, target.y, target.y + target.h);
    return rect;
}

} // namespace mb::render
