// Anchored-rect layout.
#include "platform/ui/RectTransform.h"

#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"

#include <cmath>

namespace mb::ui {

Vec2 UiFrame::ToScreen(Vec2 p) const { return {origin.x + p.x * scale.x, origin.y - p.y * scale.y}; }

Vec2 UiFrame::FromScreen(Vec2 s) const {
    return {scale.x != 0 ? (s.x - origin.x) / scale.x : 0, scale.y != 0 ? (origin.y - s.y) / scale.y : 0};
}

Rect UiFrame::ScreenRect() const {
    Vec2 a = ToScreen({local.x, local.y + local.h});
    Vec2 b = ToScreen({local.x + local.w, local.y});
    return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {};
    sizeDelta = {};
}

UiFrame RectTransform::Place(const UiFrame& parent, Vec2 localScale) const {
    const Rect& pr = parent.local;
    Vec2 lo{pr.x + anchorMin.x * pr.w, pr.y + anchorMin.y * pr.h};
    Vec2 hi{pr.x + anchorMax.x * pr.w, pr.y + anchorMax.y * pr.h};
    Vec2 size{hi.x - lo.x + sizeDelta.x, hi.y - lo.y + sizeDelta.y};
    Vec2 reference{lo.x + (hi.x - lo.x) * pivot.x, lo.y + (hi.y - lo.y) * pivot.y};
    Vec2 at = reference + anchoredPosition;
    UiFrame f;
    f.origin = parent.ToScreen(at);
    f.scale = {parent.scale.x * localScale.x, parent.scale.y * localScale.y};
    f.local = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    return f;
}

UiFrame FrameOf(const engine::Object* object) {
    if (!object) {
        Vec2 s = render::ScreenSize();
        return {{0, s.y}, {1, 1}, {0, 0, s.x, s.y}};
    }
    if (auto* canvas = object->GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) return canvas->rootFrame();
    UiFrame parent = FrameOf(object->parent());
    if (auto* rect = object->GetComponent<RectTransform>()) {
        Vec3 s = object->transform().localScale;
        return rect->Place(parent, {s.x, s.y});
    }
    return parent;
}

UiFrame RectTransform::frame() const { return FrameOf(gameObject()); }

Rect RectTransform::screenRect() const { return frame().ScreenRect(); }

Vec2 RectTransform::screenPosition() const { return frame().origin; }

void RectTransform::SetScreenPosition(Vec2 screen) {
    const engine::Object* object = gameObject();
    if (!object) return;
    UiFrame parent = FrameOf(object->parent());
    Vec2 want = parent.FromScreen(screen);
    Vec2 now = parent.FromScreen(frame().origin);
    anchoredPosition = anchoredPosition + (want - now);
}

} // namespace mb::ui
