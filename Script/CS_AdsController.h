// The ads manager of the master scene: placements, their continuations and the banner hooks.
#pragma once

#include "platform/engine/Component.h"

class CS_AdsController : public mb::engine::Component {
public:
    static mb::engine::Ref<CS_AdsController> AdsController;

protected:
    void Awake() override;
};
