// A horizontal bar that shows a value between a minimum and a maximum: its own colour (or sprite)
// as the track over its whole rect, and a fill image from the left edge to the value's share of
// the width. It only shows a value; it takes no pointer input.
#pragma once

#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

#include <memory>

namespace mb::ui {

class Slider : public Graphic {
public:
    /// The track's sprite; without one the track is a plain rect in `color`.
    std::shared_ptr<render::Sprite> background;
    /// The fill's sprite, stretched over the filled part; without one the fill is `fillColor`.
    std::shared_ptr<render::Sprite> fillSprite;
    Color fillColor = Color::White();

    /// Sets the range; the value is clamped into it again. A reversed range is put in order.
    void SetRange(float minValue, float maxValue);
    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    /// Sets the value, clamped to the range (NaN reads as the minimum).
    void SetValue(float value);
    float value() const { return value_; }
    /// The value's place in the range, 0 to 1 (0 for an empty range).
    float normalizedValue() const;

    void Draw(render::Renderer& renderer, const UiNode& node) override;

private:
    float Clamp(float value) const;

    float min_ = 0;
    float max_ = 1;
    float value_ = 0;
};

} // namespace mb::ui
