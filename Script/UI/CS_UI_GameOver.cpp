// The game-over panel's view; the values come from the play controller's panel fill.
#include "Script/UI/CS_UI_GameOver.h"

#include "platform/device/Device.h"
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

float CS_UI_GameOver::SliderValue(float value) {
    if (std::isnan(value)) return 0;
    return std::clamp(value, 0.0f, 1.0f);
}

void CS_UI_GameOver::SetBar(mb::ui::Slider* bar, float value) {
    if (bar) bar->SetValue(SliderValue(value));
}

float CS_UI_GameOver::BarValue(const mb::ui::Slider* bar) { return bar ? bar->value() : 0.0f; }

void CS_UI_GameOver::AnimationStart() { skAnim_Banner = {"play", true}; }

void CS_UI_GameOver::Click_Banner() {
    const std::string link = mb::settings::Settings::Current().GetString("links.promoUrl");
    if (link.empty()) {
        mb::log::Warning("Click_Banner: no promotional link in the settings");
        return;
    }
    mb::device::Device::Current().OpenUrl(link);
}
