// The sound manager of the master scene: music, effects and the one global audio pause.
#pragma once

#include "platform/engine/Component.h"

class CS_Sound_Controller : public mb::engine::Component {
public:
    static mb::engine::Ref<CS_Sound_Controller> Sound_Controller;

protected:
    void Awake() override;
};
