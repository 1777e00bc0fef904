// The account panels of the master user interface: the nickname panel, where the player types a
// name for the ranking, and the update panel that the version gate leaves on screen. Both cover
// the screen with a dimmed backdrop that takes every press, and both start hidden.
#pragma once

#include "platform/engine/Object.h"

namespace mb::ui {
class InputField;
}

struct NickNamePanel {
    mb::engine::Object* panel;
    mb::ui::InputField* input;
};

/// The nickname panel `panel_NickNameInput` with its field `input_NickName` (20 characters) and
/// the confirm button "Click_ChangeNickName"; Enter in the field confirms as the button does.
/// The buttons reach the backend manager through its handle.
NickNamePanel BuildNickNamePanel(mb::engine::Object* canvas);
/// The update panel `go_Panel_NeedUpdate` with its button "Click_Update".
mb::engine::Object* BuildUpdatePanel(mb::engine::Object* canvas);
