// The root of a screen-space user interface. Its scale follows the screen the way a reference
// resolution asks: the screen's width and height ratios to the reference are blended
// logarithmically by matchWidthOrHeight (0 follows the width, 1 the height). Canvases draw in
// increasing sortingOrder (creation order among equals); inside a canvas objects draw depth
// first in hierarchy order, later siblings on top.
#pragma once

#include "platform/engine/Component.h"
#include "platform/ui/RectTransform.h"

#include <functional>
#include <optional>
#include <vector>

namespace mb::ui {

class Canvas;

/// One active object of a canvas, as laid out for this frame.
struct UiNode {
    engine::Object* object = nullptr;
    Canvas* canvas = nullptr;
    UiFrame frame;
    Rect screenRect;
    /// What the masks above the object leave of the screen (pixels); none when no mask is above.
    std::optional<Rect> clip;
};

class Canvas : public engine::Component {
public:
    Canvas();
    ~Canvas() override;

    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0;
    int sortingOrder = 0;

    /// Screen pixels per canvas unit.
    float scaleFactor() const;
    /// The canvas's own frame: the whole screen, in canvas units, pivot at the centre.
    UiFrame rootFrame() const;
    /// False for a canvas nested under another one (it lays out like any rect there).
    bool isRootCanvas() const;

    /// The active, enabled root canvases in draw order.
    static std::vector<Canvas*> DrawOrder();
    /// Visits every active object of every root canvas in draw order.
    static void VisitAll(const std::function<void(const UiNode&)>& visit);
    /// Visits this canvas's active objects in draw order.
    void Visit(const std::function<void(const UiNode&)>& visit);
};

} // namespace mb::ui
