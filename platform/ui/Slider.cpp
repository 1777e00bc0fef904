// Slider value keeping and drawing: the track, then the fill cut to the value's share.
#include "platform/ui/Slider.h"

#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace mb::ui {

void Slider::SetRange(float minValue, float maxValue) {
    min_ = std::min(minValue, maxValue);
    max_ = std::max(minValue, maxValue);
    value_ = Clamp(value_);
}

void Slider::SetValue(float value) { value_ = Clamp(value); }

float Slider::Clamp(float value) const {
    if (std::isnan(value)) return min_;
    return std::clamp(value, min_, max_);
}

float Slider::normalizedValue() const {
    if (max_ <= min_) return 0;
    return (value_ - min_) / (max_ - min_);
}

void Slider::Draw(render::Renderer& renderer, const UiNode& node) {
    const Rect dest = node.screenRect;
    const Color track = drawColor();
    if (background && background->texture) {
        Rect src = background->pixelRect();
        renderer.DrawTexture(*background->texture, &src, dest, 0, {}, false, false, track);
    } else {
        renderer.FillRect(dest, track);
    }

    const float share = normalizedValue();
    if (share <= 0) return;
    const Rect filled{dest.x, dest.y, dest.w * share, dest.h};
    Color fill = fillColor;
    fill.r *= stateTint.r, fill.g *= stateTint.g, fill.b *= stateTint.b, fill.a *= stateTint.a;
    if (fillSprite && fillSprite->texture) {
        // The fill's texture is cut, not squeezed, so its pattern keeps its place as it grows.
        Rect src = fillSprite->pixelRect();
        src.w *= share;
        renderer.DrawTexture(*fillSprite->texture, &src, filled, 0, {}, false, false, fill);
    } else {
        renderer.FillRect(filled, fill);
    }
}

} // namespace mb::ui
