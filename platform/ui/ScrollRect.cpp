// Vertical scrolling by drag.
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

namespace mb::ui {

RectTransform* ScrollRect::view() const {
    if (viewport) return viewport;
    return gameObject() ? gameObject()->GetComponent<RectTransform>() : nullptr;
}

float ScrollRect::scrollRange() const {
    RectTransform* v = view();
    if (!v || !content) return 0;
    const float viewHeight = v->frame().local.h;
    return std::max(0.0f, content->sizeDelta.y - viewHeight);
}

float ScrollRect::verticalNormalizedPosition() const {
    const float range = scrollRange();
    if (!content || range <= 0) return 1;
    return std::clamp(1 - content->anchoredPosition.y / range, 0.0f, 1.0f);
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
    if (!std::isfinite(value)) return;
    SetOffset((1 - std::clamp(value, 0.0f, 1.0f)) * scrollRange());
}

// The content's top sits `offset` viewport units above the viewport's top.
void ScrollRect::SetOffset(float offset) {
    if (!content) return;
    content->anchoredPosition.y = std::clamp(offset, 0.0f, scrollRange());
}

void ScrollRect::BeginDrag(const PointerEventData&) {
    dragging_ = true;
    startOffset_ = content ? content->anchoredPosition.y : 0;
}

void ScrollRect::OnPointerDown(const PointerEventData& e) { BeginDrag(e); }

bool ScrollRect::TakesOverDrag(const PointerEventData& e) {
    if (!content || !isActiveAndEnabled()) return false;
    if (std::fabs(e.position.y - e.pressPosition.y) < dragThreshold) return false;
    BeginDrag(e);
    return true;
}

void ScrollRect::OnDrag(const PointerEventData& e) {
    RectTransform* v = view();
    if (!dragging_ || !v) return;
    const float scale = v->frame().scale.y;
    if (!(scale > 0)) return;
    // Screen y grows downwards and the content's offset upwards: dragging up shows what is below.
    SetOffset(startOffset_ + (e.pressPosition.y - e.position.y) / scale);
}

void ScrollRect::OnPointerUp(const PointerEventData&) { dragging_ = false; }

} // namespace mb::ui
