// A button: a click calls onClick when a press on it is released over it, while it is
// interactable. Its target graphic is tinted while pressed or not interactable.
#pragma once

#include "platform/engine/Ref.h"
#include "platform/ui/Graphic.h"

#include <functional>

namespace mb::ui {

class Button : public engine::Component, public PointerHandler {
public:
    std::function<void()> onClick;
    bool interactable = true;
    /// The graphic tinted by the button's state; nullptr uses the first graphic on its object.
    Graphic* targetGraphic = nullptr;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    /// Calls onClick as a click would: only when interactable and active. Main thread.
    void Click();
    /// A press on the button is held.
    bool pressed() const { return pressed_; }

    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;
    void OnPointerClick(const PointerEventData&) override;
    void BeforeDraw() override;

protected:
    void OnDisable() override;

private:
    Graphic* target() const;
    bool pressed_ = false;
};

} // namespace mb::ui
