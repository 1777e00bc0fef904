// The device back key (Escape in a window): it first closes a showing more-games popup, review
// prompt or thank-you panel, as their close buttons do. Otherwise, outside the play screen it
// toggles the quit panel; on the play screen it opens or closes the pause page; at game over it
// does nothing.
// It keeps no state: each press reads only what shows at that moment.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

class CS_BackButtonController : public mb::engine::Component {
public:
    /// The quit confirmation panel.
    mb::engine::Ref<mb::engine::Object> go_Panel_Quit;

    /// One press of the back key. It never pauses audio; closing a page whose audio was paused
    /// resumes it as the continue button does. Main thread.
    void BackButton();
    /// Ends the application at once; bound to the quit panel's confirm button.
    void QuitApp();

protected:
    void Update() override;
};
