// The second attribution service's component of the master scene. It has no start-up work: the
// service is used through its event tracking only.
#pragma once

#include "platform/engine/Component.h"

#include <string>

class CS_AirbridgeController : public mb::engine::Component {
public:
    /// Sets the service's user to a new user with the id `UserID` and the one alias
    /// "key" = "value". Nothing in the game calls it.
    void SetAirbridgeUserID(const std::string& UserID);
};
