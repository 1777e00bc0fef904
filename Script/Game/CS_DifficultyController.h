// A component of the game scene that holds no state and does nothing: the scene carries it, and
// the difficulty stays with the dealing rules of the play controller.
#pragma once

#include "platform/engine/Component.h"

class CS_DifficultyController : public mb::engine::Component {};
