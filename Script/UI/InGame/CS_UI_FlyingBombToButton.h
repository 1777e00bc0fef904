// One flying bomb: a small image that waits invisible, then flies to the bomb button and adds
// one bomb when it lands. The new-animal popup keeps ten of them under the bomb item's object and
// launches them one after another; a bomb that is still under way ignores a second launch.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace mb::ui {
class Image;
class RectTransform;
}

class CS_UI_FlyingBombToButton : public mb::engine::Component {
public:
    static constexpr float kFlightSeconds = 0.5f;

    /// Where it flies: the popup's target image on the bomb button, taken at every `Fly`.
    mb::ui::Image* imgae_TargetButton = nullptr;
    /// True from the start of a flight to its arrival.
    bool b_Fly = false;

    /// Starts one flight: invisible for `delay` + 1 s of game time, then 0.5 s to the button.
    /// Ignored while a flight is under way. The object must be shown first.
    void Fly(float delay);

protected:
    void OnDisable() override;

private:
    mb::engine::Sequence CRT_Fly(float delay);
    mb::ui::Image* OwnImage();
    void SetAlpha(float alpha);

    // The layout place the flight started from, so that the bomb goes back there exactly.
    mb::Vec2 restAnchoredPosition_;
};
