// The in-app review manager of the master scene: runs the store's in-app review flow when a
// control asks for it (the more-games popup's rate button). Nothing is stored and nothing else
// follows: a failed step is only logged.
#pragma once

#include "platform/engine/Component.h"

class CS_AndroidInAppReview : public mb::engine::Component {
public:
    /// Set when the manager is created; nothing reads it but the controls that call it.
    static mb::engine::Ref<CS_AndroidInAppReview> AndroidInAppReview;

    /// Starts `StartGooglePlayReview`; the request is made inside this call. Main thread.
    void GooglePlayReview();

protected:
    void Awake() override;

private:
    /// Requests the review flow and, when the request is granted, launches it; each step
    /// waits for the library's answer in a later frame.
    mb::engine::Sequence StartGooglePlayReview();
};
