// The settings and pause page. Each opening rebuilds the version line, the switch pictures and
// the list, so nothing on the page outlives one opening.
#include "Script/UI/CS_Panel_Settings.h"

#include "Script/CS_GameInstance.h"
#include "Script/LocalizedText.h"
#include "Script/UI/CS_SoundMusic_OnOff.h"
#include "platform/data/DataTable.h"
#include "platform/device/Device.h"
#include "platform/engine/Object.h"
#include "platform/log/Log.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Text.h"

using namespace mb;

mb::engine::Ref<CS_Panel_Settings> CS_Panel_Settings::instance;

namespace {

// Row 0 of the language-name table in `code`'s column; "" when the table or column is missing.
std::string LocaleName(const std::string& code) {
    const CS_GameInstance* root = CS_GameInstance::GameInstance.get();
    if (!root || !root->Text_LocaleName) return "";
    return root->Text_LocaleName->GetAt(0, code);
}

} // namespace

void CS_Panel_Settings::Awake() { instance = this; }

void CS_Panel_Settings::OpenThisPage() {
    if (text_BuildVersion) text_BuildVersion->text = "Version : " + device::Device::Current().AppVersion();
    gameObject()->SetActive(true);
    for (CS_SoundMusic_OnOff* button : {button_Music, button_Sound, button_Vibration})
        if (button) button->RefreshImages();

    CS_GameInstance* root = CS_GameInstance::GameInstance.get();
    if (dropdown_Language) {
        dropdown_Language->ClearOptions();
        for (const std::string& code : all_LocaleCode) dropdown_Language->AddOption(LocaleName(code));
        int selected = 0;
        for (size_t i = 0; root && i < all_LocaleCode.size(); ++i)
            if (all_LocaleCode[i] == root->LocaleCode) selected = static_cast<int>(i);
        dropdown_Language->SetValue(selected);
    }
    log::Info("Local Code = " + (root ? root->save_Common.LocaleCode : std::string()));
}

void CS_Panel_Settings::Click_ChangeLanguage() {
    log::Info("Click_ChangeLanguage");
    CS_GameInstance* root = CS_GameInstance::GameInstance.get();
    if (!root || !dropdown_Language) return;
    const int at = dropdown_Language->value();
    if (at < 0 || at >= static_cast<int>(all_LocaleCode.size())) return;
    const std::string code = all_LocaleCode[at];
    root->save_Common.LocaleCode = code;
    root->LocaleCode = code;
    root->Save_Common_F();
    RefreshAllTextBinders();
}
