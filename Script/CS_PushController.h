// The reminders manager of the master scene: notification channel, daily reminders, push events.
#pragma once

#include "platform/engine/Component.h"

class CS_PushController : public mb::engine::Component {
public:
    static mb::engine::Ref<CS_PushController> PushController;

    /// The push set-up, run on the backend's worker thread once its dependencies are there.
    /// The reminders and push registration come with their own feature; until then it does nothing.
    static void InitializePush();

protected:
    void Start() override;
};
