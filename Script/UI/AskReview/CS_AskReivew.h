// The five-star review prompt of the game scene. The game-over chain shows its object at the
// third game on the device. Four or five stars open this application's store page, fewer show
// the thank-you panel; either way the prompt then hides itself. Nothing is saved.
#pragma once

#include "platform/engine/Component.h"

#include <vector>

namespace mb::ui { class Button; }
class UI_Toggle_star;

class CS_AskReivew : public mb::engine::Component {
public:
    /// Stars chosen, 0 until a star is pressed.
    int count_Star = 0;
    /// The stars, in any order; each knows its own place.
    std::vector<UI_Toggle_star*> toggle_Stars;
    /// The confirm button: not interactable until a star is chosen.
    mb::ui::Button* button_Review = nullptr;
    /// The thank-you panel; it lies outside the prompt, which hides right after showing it.
    mb::engine::Ref<mb::engine::Object> go_Panel_ThanksForReview;

    /// Chooses `new_Count` stars: lights the first `new_Count` and unlocks the confirm button.
    void ChangeCountStart(int new_Count);
    /// The confirm button's action. Main thread.
    void Click_Review();

protected:
    void Start() override;
};
