// Pointer panel events.
#include "platform/ui/PointerEventPanel.h"

namespace mb::ui {

void PointerEventPanel::OnPointerDown(const PointerEventData& e) {
    held_ = true;
    if (onPointerDown) onPointerDown(e.position);
}

void PointerEventPanel::OnDrag(const PointerEventData& e) {
    if (onDrag) onDrag(e.position);
}

void PointerEventPanel::OnPointerUp(const PointerEventData& e) {
    held_ = false;
    if (onPointerUp) onPointerUp(e.position);
}

} // namespace mb::ui
