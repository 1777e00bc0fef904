// A panel whose pointer events call handlers with the screen position (pixels, origin top left):
// pointer-down, pointer-up, and moves while the press is held. The up handler runs wherever the
// pointer is released, as long as the panel is still active.
#pragma once

#include "platform/ui/Graphic.h"

#include <functional>

namespace mb::ui {

class PointerEventPanel : public engine::Component, public PointerHandler {
public:
    std::function<void(Vec2)> onPointerDown;
    std::function<void(Vec2)> onPointerUp;
    std::function<void(Vec2)> onDrag;

    /// A press on the panel is held.
    bool held() const { return held_; }

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;

protected:
    void OnDisable() override { held_ = false; }

private:
    bool held_ = false;
};

} // namespace mb::ui
