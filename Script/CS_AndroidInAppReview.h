// The in-app review manager of the master scene.
#pragma once

#include "platform/engine/Component.h"

class CS_AndroidInAppReview : public mb::engine::Component {
public:
    static mb::engine::Ref<CS_AndroidInAppReview> AndroidInAppReview;

protected:
    void Awake() override;
};
