// The stand-in SDKs' presence in the master scene: once a frame it delivers their queued
// callbacks on the main thread, runs the rewarded video's countdown on real time, and shows
// the video panel while a video plays (its close button closes the video early). Its scene
// going away ends the run of the stand-ins.
#pragma once

#include "platform/engine/Component.h"

namespace mb::ui {
class Button;
class Text;
} // namespace mb::ui

namespace mb::sdk {

class StandInRunner : public engine::Component {
public:
    /// The rewarded video's panel, shown exactly while a video plays.
    engine::Ref<engine::Object> panel_RewardedVideo;
    /// Shows the whole seconds left.
    ui::Text* text_RewardedVideoCountdown = nullptr;
    /// Closes the video early.
    ui::Button* Click_CloseRewardedVideo = nullptr;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Refresh();
};

} // namespace mb::sdk
