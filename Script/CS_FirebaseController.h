// The backend manager of the master scene: sign-in, nickname, scores and ranking.
#pragma once

#include "platform/engine/Component.h"

class CS_FirebaseController : public mb::engine::Component {
public:
    static mb::engine::Ref<CS_FirebaseController> FirebaseController;

protected:
    void Awake() override;
};
