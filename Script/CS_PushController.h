// The reminders manager of the master scene: notification channel, daily reminders, push events.
#pragma once

#include "platform/engine/Component.h"

class CS_PushController : public mb::engine::Component {
public:
    static mb::engine::Ref<CS_PushController> PushController;

protected:
    void Start() override;
};
