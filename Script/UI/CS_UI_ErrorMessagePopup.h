// The one popup through which the player sees failures: a message code's text in the current
// language and one button, which retries the game-over score check for "ScoreFail" and only
// closes for every other code.
#pragma once

#include "platform/engine/Component.h"

#include <string>

namespace mb::ui { class Text; }

class CS_UI_ErrorMessagePopup : public mb::engine::Component {
public:
    /// The code shown, kept for the button.
    std::string string_ErrorCode;
    mb::ui::Text* text_ErrorMessage = nullptr;
    mb::ui::Text* text_Button = nullptr;

    /// Hides the loading panel and shows the popup for `Code` (a later call replaces it). Main thread.
    void refreshMessage(const std::string& Code);
    /// The popup's button: closes it, and for "ScoreFail" runs the score check again. Main thread.
    void Click_Button_OK();
};
