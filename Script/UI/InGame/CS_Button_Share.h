// A component that older share buttons carry: it holds the button's picture and its press does
// nothing (the share itself is CS_UI_Share::Click_Share).
#pragma once

#include "platform/engine/Component.h"

namespace mb::ui { class Image; }

class CS_Button_Share : public mb::engine::Component {
public:
    mb::ui::Image* ScreenShot = nullptr;

    /// Does nothing; kept for the scene bindings.
    void Click_ButtonShare();
};
