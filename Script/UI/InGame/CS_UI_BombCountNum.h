// One bomb-count badge: "x1", "x2", ... while bombs are in hand, hidden with none. The item
// controller redraws every badge whenever the count changes; a badge does nothing per frame.
#pragma once

#include "platform/engine/Component.h"

namespace mb::ui { class Text; }

class CS_UI_BombCountNum : public mb::engine::Component {
public:
    /// Scene data: the badge's text.
    mb::ui::Text* text_Num = nullptr;

    /// Hides the badge's own object below one bomb, else shows it with "x" and the count. Main thread.
    void Refresh();

protected:
    void Start() override;
};
