// The common base of drawn user-interface elements, and the interface of elements that take
// pointer events. A new element kind derives from Graphic (to draw), from PointerHandler (to take
// presses), or both, in its own files; the canvas walk and the event system find it by type.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/ui/Canvas.h"

namespace mb::render {
class Renderer;
}

namespace mb::ui {

class Graphic : public engine::Component {
public:
    Color color = Color::White();
    /// Takes part in hit-testing: a press on it goes to it (or its parents' handler) and is
    /// blocked for everything drawn below it.
    bool raycastTarget = true;
    /// Multiplies `color` while drawing; buttons set it for their pressed and disabled looks.
    Color stateTint = Color::White();

    /// The colour drawn: colour times state tint.
    Color drawColor() const;
    /// Draws the element into its laid-out rect (screen pixels). Called in the render phase.
    virtual void Draw(render::Renderer& renderer, const UiNode& node) = 0;
};

/// The pointer as an element sees it.
struct PointerEventData {
    Vec2 position;        // screen pixels, origin top left
    Vec2 pressPosition;   // where the press began
    Vec2 delta;           // movement since the last pointer event
};

/// Elements that take pointer events. The event system sends a press to the first enabled
/// handler on the hit object or its parents; moves and the release go to that handler while it
/// stays active; a click follows when the release hits the same handler.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEventData&) {}
    /// The pointer moved while this handler holds the press.
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
    /// A handler without a graphic is hit-tested by its own rect when this is true.
    virtual bool isRaycastTarget() const { return true; }
    /// Runs in the render phase before its object's graphics draw (state tints).
    virtual void BeforeDraw() {}
    /// Asked on each move of a press that a handler below this one's object holds: true takes
    /// the press over (a scroll view); the holder then gets its pointer-up without a click.
    virtual bool TakesOverDrag(const PointerEventData&) { return false; }
};

} // namespace mb::ui
