// Small building blocks that the master panels share: a full-screen image and a centred box.
#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

/// A child image that stretches over its parent (a dimmed backdrop, the loading panel).
inline mb::engine::Object* FullScreenImage(mb::engine::Object* parent, const char* name, mb::Color color, bool active) {
    mb::engine::Object* o = parent->CreateChild(name, active);
    o->AddComponent<mb::ui::RectTransform>()->Stretch();
    o->AddComponent<mb::ui::Image>()->color = color;
    return o;
}

/// A centred child rect of `size` canvas units, `y` units above the parent's centre.
inline mb::engine::Object* CenteredBox(mb::engine::Object* parent, const char* name, mb::Vec2 size, float y) {
    mb::engine::Object* o = parent->CreateChild(name);
    auto* rect = o->AddComponent<mb::ui::RectTransform>();
    rect->sizeDelta = size;
    rect->anchoredPosition = {0, y};
    return o;
}
