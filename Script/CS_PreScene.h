// The boot scene's one component: waits a moment, then loads the master scene alone.
#pragma once

#include "platform/engine/Component.h"

class CS_PreScene : public mb::engine::Component {
protected:
    void Start() override;

private:
    mb::engine::Sequence CRT_Start();
};
