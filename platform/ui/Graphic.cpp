// The graphic base: colour and state tint.
#include "platform/ui/Graphic.h"

namespace mb::ui {

Color Graphic::drawColor() const {
    return {color.r * stateTint.r, color.g * stateTint.g, color.b * stateTint.b, color.a * stateTint.a};
}

} // namespace mb::ui
