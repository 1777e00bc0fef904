// The pointer event system: hit-testing by reverse draw order and the press, move, release and
// click sequence. The topmost active object under the pointer that has an enabled raycast-target
// graphic or pointer handler takes the press, and blocks everything drawn below it; the press
// goes to the first enabled handler on that object or its parents (none: the press is swallowed).
#pragma once

#include "platform/engine/Engine.h"
#include "platform/ui/Graphic.h"

namespace mb::ui {

class EventSystem {
public:
    /// Handles one engine input event; installed as the engine's onEvent hook.
    static void HandleEvent(const engine::InputEvent& event);
    /// The topmost hit object at a screen point, or nullptr.
    static engine::Object* Raycast(Vec2 screen);
    /// The handler a press on `object` goes to, or nullptr.
    static PointerHandler* HandlerFor(engine::Object* object);
    /// Forgets a held press (a new run or scene set).
    static void Reset();
};

} // namespace mb::ui
