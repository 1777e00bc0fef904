// A mask: the object's rect cuts everything drawn under it, and presses outside the rect miss
// its children. Scroll views put one on their viewport.
#pragma once

#include "platform/engine/Component.h"

namespace mb::ui {

class RectMask : public engine::Component {};

} // namespace mb::ui
