// The game-over panel's view; the values come from the play controller's panel fill.
#include "Script/UI/CS_UI_GameOver.h"

#include <algorithm>
#include <cmath>

float CS_UI_GameOver::SliderValue(float value) {
    if (std::isnan(value)) return 0;
    return std::clamp(value, 0.0f, 1.0f);
}
