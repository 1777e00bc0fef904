// Canvas scaling and the draw-order walk shared by drawing and hit-testing.
#include "platform/ui/Canvas.h"

#include "platform/render/DrawClip.h"
#include "platform/render/Renderer.h"
#include "platform/ui/RectMask.h"

#include <algorithm>
#include <cmath>

namespace mb::ui {

namespace {

std::vector<Canvas*>& Canvases() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

void VisitTree(engine::Object* object, Canvas* canvas, const UiFrame& parent, bool root, std::optional<Rect> clip,
               const std::function<void(const UiNode&)>& visit) {
    if (!object->activeSelf() || object->destroyed()) return;
    UiFrame frame = parent;
    if (root) {
        frame = canvas->rootFrame();
    } else if (auto* rect = object->GetComponent<RectTransform>()) {
        Vec3 s = object->transform().localScale;
        frame = rect->Place(parent, {s.x, s.y});
    }
    const Rect screenRect = frame.ScreenRect();
    visit(UiNode{object, canvas, frame, screenRect, clip});
    if (auto* mask = object->GetComponent<RectMask>(); mask && mask->enabled())
        clip = clip ? render::Intersect(*clip, screenRect) : screenRect;
    for (auto& child : object->children()) VisitTree(child.get(), canvas, frame, false, clip, visit);
}

} // namespace

Canvas::Canvas() { Canvases().push_back(this); }

Canvas::~Canvas() { std::erase(Canvases(), this); }

float Canvas::scaleFactor() const {
    Vec2 screen = render::ScreenSize();
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    float logW = std::log2(screen.x / referenceResolution.x);
    float logH = std::log2(screen.y / referenceResolution.y);
    float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(logW + (logH - logW) * match);
}

UiFrame Canvas::rootFrame() const {
    Vec2 screen = render::ScreenSize();
    float s = scaleFactor();
    float w = screen.x / s, h = screen.y / s;
    return {{screen.x / 2, screen.y / 2}, {s, s}, {-w / 2, -h / 2, w, h}};
}

bool Canvas::isRootCanvas() const {
    const engine::Object* object = gameObject();
    return !object || !object->parent() || !object->parent()->GetComponentInParent<Canvas>();
}

std::vector<Canvas*> Canvas::DrawOrder() {
    std::vector<Canvas*> list;
    for (Canvas* c : Canvases())
        if (c->isActiveAndEnabled() && c->isRootCanvas()) list.push_back(c);
    std::stable_sort(list.begin(), list.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return list;
}

void Canvas::Visit(const std::function<void(const UiNode&)>& visit) {
    if (!isActiveAndEnabled()) return;
    VisitTree(gameObject(), this, rootFrame(), true, std::nullopt, visit);
}

void Canvas::VisitAll(const std::function<void(const UiNode&)>& visit) {
    for (Canvas* c : DrawOrder()) c->Visit(visit);
}

} // namespace mb::ui
