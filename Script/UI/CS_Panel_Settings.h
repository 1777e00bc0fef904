// The play screen's settings page, which is also its pause page: the version line, the sound,
// music and vibration switches and the language list. Opening it stops nothing; the back key,
// loss of focus and the pause button stop time and audio themselves.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <string>
#include <vector>

namespace mb::ui {
class Dropdown;
class Text;
}
class CS_SoundMusic_OnOff;

class CS_Panel_Settings : public mb::engine::Component {
public:
    /// Set when the page is created; nothing reads it.
    static mb::engine::Ref<CS_Panel_Settings> instance;

    CS_SoundMusic_OnOff* button_Music = nullptr;
    CS_SoundMusic_OnOff* button_Sound = nullptr;
    CS_SoundMusic_OnOff* button_Vibration = nullptr;
    mb::ui::Text* text_BuildVersion = nullptr;
    /// The list's language codes, in the list's order (not the font order of the root's codes).
    std::vector<std::string> all_LocaleCode = {"en", "ko", "es", "pt", "jp", "nl", "sa", "cn", "tw", "da",
                                               "fi", "fr", "de", "el", "id", "it", "th", "vi", "ru"};
    /// Its selected position indexes all_LocaleCode.
    mb::ui::Dropdown* dropdown_Language = nullptr;

    /// Fills and shows the page: version, the three switches (music, sound, vibration), the
    /// list with the current language selected. Main thread.
    void OpenThisPage();
    /// Bound to a change of the list's selection: stores, saves and re-applies every text.
    void Click_ChangeLanguage();

protected:
    void Awake() override;
};
