// The drag input of the play screen: it sits on the input panel, whose pointer-down and
// pointer-up events call MouseDown and MouseUp. While a press is held the held piece follows
// the pointer along x; a release drops it. The moving and dropping are the controller's.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameTime.h"

class CS_DragInputController : public mb::engine::Component {
public:
    bool mouseDown = false;
    mb::GameTime lastMouseUpTime;

    /// Bound to the input panel's pointer-down; a press within 0.1 s of the last release is ignored.
    void MouseDown();
    /// Bound to the input panel's pointer-up; drops the held piece when a drag is on.
    void MouseUp();

protected:
    void Update() override;
};
