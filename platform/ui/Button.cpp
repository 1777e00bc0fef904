// Button presses, clicks and state tints.
#include "platform/ui/Button.h"

namespace mb::ui {

void Button::Click() {
    if (!interactable || !isActiveAndEnabled() || !onClick) return;
    // Copied: the handler may replace onClick or destroy the button.
    auto handler = onClick;
    handler();
}

void Button::OnPointerDown(const PointerEventData&) { pressed_ = interactable; }

void Button::OnPointerUp(const PointerEventData&) { pressed_ = false; }

void Button::OnPointerClick(const PointerEventData&) { Click(); }

void Button::OnDisable() { pressed_ = false; }

Graphic* Button::target() const {
    if (targetGraphic) return targetGraphic;
    return gameObject() ? gameObject()->GetComponent<Graphic>() : nullptr;
}

void Button::BeforeDraw() {
    Graphic* g = target();
    if (!g) return;
    g->stateTint = !interactable ? disabledColor : pressed_ ? pressedColor : normalColor;
}

} // namespace mb::ui
