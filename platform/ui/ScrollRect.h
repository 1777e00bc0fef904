// A vertical scroll view: a viewport rect that clips a taller content rect, scrolled by dragging
// with the pointer. A press that lands on a button inside still clicks it, unless the pointer
// moves past the drag threshold first: then the press turns into a scroll and the button's press
// is released without a click.
#pragma once

#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace mb::ui {

class ScrollRect : public engine::Component, public PointerHandler {
public:
    /// The visible window; it should carry a RectMask. Unset uses this object's rect.
    RectTransform* viewport = nullptr;
    /// The scrolled rect, a child of the viewport, anchored and pivoted at its top edge; its
    /// sizeDelta.y is its height.
    RectTransform* content = nullptr;
    /// Screen pixels the pointer moves before a press on a button inside becomes a scroll.
    float dragThreshold = 12;

    /// 1 shows the top of the content, 0 its bottom; 1 when the content fits the viewport.
    float verticalNormalizedPosition() const;
    /// Scrolls to `value`, clamped to 0..1 (a non-finite value is ignored).
    void SetVerticalNormalizedPosition(float value);
    /// How far the content can move, in viewport units (0 when it fits).
    float scrollRange() const;
    /// A drag is scrolling the content now.
    bool dragging() const { return dragging_; }

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    bool TakesOverDrag(const PointerEventData& e) override;

protected:
    void OnDisable() override { dragging_ = false; }

private:
    RectTransform* view() const;
    void SetOffset(float offset);
    void BeginDrag(const PointerEventData& e);

    bool dragging_ = false;
    float startOffset_ = 0;
};

} // namespace mb::ui
