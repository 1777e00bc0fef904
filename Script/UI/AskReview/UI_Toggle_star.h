// One star of the review prompt: pressing it chooses that many stars; it shows its lit or
// empty sprite.
#pragma once

#include "platform/engine/Component.h"

#include <array>
#include <memory>

namespace mb::render { struct Sprite; }
namespace mb::ui { class Image; }
class CS_AskReivew;

class UI_Toggle_star : public mb::engine::Component {
public:
    /// The prompt among the star's parents, found when the star starts.
    CS_AskReivew* askReivewPopup = nullptr;
    /// [0] the empty star, [1] the lit star.
    std::array<std::shared_ptr<mb::render::Sprite>, 2> sprites_Toggle;
    /// The star's own image, found when the star starts.
    mb::ui::Image* image_Toggle = nullptr;
    bool b_On = false;
    /// The star's place, 0 for the first in display order; a scene value.
    int myIndex = 0;

    /// The star's action: chooses `myIndex` + 1 stars on its prompt.
    void Click_This();
    /// Shows the lit sprite while `b_On`, the empty one otherwise.
    void Refresh();

protected:
    void Start() override;
};
