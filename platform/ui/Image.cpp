// Image drawing, with the nine-slice split of a bordered sprite.
#include "platform/ui/Image.h"

#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace mb::ui {

namespace {
// The renderer rounds alpha to a byte: below half a step nothing reaches the screen.
bool DrawsNothing(float alpha) { return alpha * 255.0f < 0.5f; }
} // namespace

void Image::Draw(render::Renderer& renderer, const UiNode& node) {
    Rect dest = node.screenRect;
    Color c = drawColor();
    // Clear panels that only catch the pointer (hit-testing does not look at the colour) would
    // otherwise cost a full-screen blend every frame.
    if (DrawsNothing(c.a)) return;
    if (!sprite || !sprite->texture) {
        renderer.FillRect(dest, c);
        return;
    }
    Rect src = sprite->pixelRect();
    const render::SliceBorder& b = sprite->border;
    if (type == Type::Simple || b.empty()) {
        renderer.DrawTexture(*sprite->texture, &src, dest, 0, {}, false, false, c);
        return;
    }
    // Corners keep their size on screen (shrunk when the rect is smaller than both borders).
    float k = std::abs(node.frame.scale.x) * borderScale;
    float l = b.left * k, r = b.right * k, t = b.top * k, bo = b.bottom * k;
    float fit = std::min({1.0f, (l + r) > 0 ? dest.w / (l + r) : 1.0f, (t + bo) > 0 ? dest.h / (t + bo) : 1.0f});
    l *= fit, r *= fit, t *= fit, bo *= fit;
    const float sx[4] = {src.x, src.x + b.left, src.x + src.w - b.right, src.x + src.w};
    const float sy[4] = {src.y, src.y + b.top, src.y + src.h - b.bottom, src.y + src.h};
    // Slice edges on whole pixels: the software renderer truncates each piece's corner and size
    // on their own, which otherwise leaves a one-pixel seam between neighbouring pieces.
    const float dx[4] = {std::round(dest.x), std::round(dest.x + l), std::round(dest.x + dest.w - r), std::round(dest.x + dest.w)};
    const float dy[4] = {std::round(dest.y), std::round(dest.y + t), std::round(dest.y + dest.h - bo), std::round(dest.y + dest.h)};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            Rect s{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
            Rect d{dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]};
            if (s.w <= 0 || s.h <= 0 || d.w <= 0 || d.h <= 0) continue;
            renderer.DrawTexture(*sprite->texture, &s, d, 0, {}, false, false, c);
        }
}

} // namespace mb::ui
