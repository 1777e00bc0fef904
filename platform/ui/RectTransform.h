// The anchored rectangle of every user-interface object. A rect is placed inside its parent's
// rect: the anchors pick a point or an area of the parent (fractions, (0, 0) bottom left), the
// size adds sizeDelta to the anchored area, and anchoredPosition moves the pivot from the anchors'
// reference point. Canvas units have y pointing up; screen pixels have y pointing down.
// The object's transform localScale scales the rect about its pivot, children included.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace mb::ui {

/// Where a laid-out rect sits: its pivot on screen, screen pixels per local unit, and its rect
/// relative to the pivot (local units, y up).
struct UiFrame {
    Vec2 origin;
    Vec2 scale{1, 1};
    Rect local;

    /// A local point (relative to the pivot, y up) in screen pixels.
    Vec2 ToScreen(Vec2 local) const;
    /// A screen point in local units (relative to the pivot, y up).
    Vec2 FromScreen(Vec2 screen) const;
    /// The rect in screen pixels, origin top left.
    Rect ScreenRect() const;
};

class RectTransform : public engine::Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};

    /// Fills the parent: anchors at its corners, no offsets.
    void Stretch();
    /// This rect laid out inside `parent`, scaled by `localScale`.
    UiFrame Place(const UiFrame& parent, Vec2 localScale) const;
    /// The rect as laid out now, through every parent up to the canvas.
    UiFrame frame() const;
    /// The rect in screen pixels, origin top left.
    Rect screenRect() const;
    /// The pivot in screen pixels.
    Vec2 screenPosition() const;
    /// Moves the rect so that its pivot lands on a screen point (pixels, origin top left).
    void SetScreenPosition(Vec2 screen);
};

/// The frame of any object: a root canvas's screen frame, a rect laid out in its parent's
/// frame, or its parent's frame for an object without a rect.
UiFrame FrameOf(const engine::Object* object);

} // namespace mb::ui
