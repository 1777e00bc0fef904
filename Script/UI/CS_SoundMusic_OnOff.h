// One on/off switch of the settings page: sound effects, music or vibration, following its
// saved flag. The kind comes from two flags: sound wins over vibration, and neither is music.
#pragma once

#include "platform/engine/Component.h"

#include <memory>

namespace mb::render { struct Sprite; }
namespace mb::ui { class Image; }

class CS_SoundMusic_OnOff : public mb::engine::Component {
public:
    bool isSoundButton = false;
    bool isVibrationButton = false;
    mb::ui::Image* image_OnOff = nullptr;
    mb::ui::Image* image_Button = nullptr;   // kept with the scene data; nothing reads it
    std::shared_ptr<mb::render::Sprite> sprite_On;
    std::shared_ptr<mb::render::Sprite> sprite_Off;

    enum class Kind { Sound, Music, Vibration };
    Kind kind() const;
    /// The saved flag of this kind (false without a root).
    bool IsOn() const;

    /// Bound to the switch's press: flips the saved flag, refreshes and saves. Main thread.
    void Click_Button();
    /// Shows the picture of the saved state; music on restarts the current music (not over the
    /// game-over panel), sound off cuts the effects and the looping effect, music off stops it.
    void RefreshImages();

protected:
    void Start() override;
};
