// The five-star review prompt of the game scene. The game-over chain shows its object at the
// third game on the device; the prompt's own buttons come with the review feature.
#pragma once

#include "platform/engine/Component.h"

class CS_AskReivew : public mb::engine::Component {};
