// The consent popup of the master scene, shown before the first game to Korean-language players.
#pragma once

#include "platform/engine/Component.h"

class CS_AgreementPopup : public mb::engine::Component {};
