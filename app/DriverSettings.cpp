// The driver's view of the settings and pause page, the back key's quit panel and the consent
// popup: what shows, the switches' saved states and pictures, and the language list; the command
// "agreementPopup" shows the consent popup in any language.
#include "app/HeadlessDriver.h"

#include "Script/CS_AgreementPopup.h"
#include "Script/CS_GameInstance.h"
#include "Script/Game/CS_PlayController.h"
#include "Script/UI/CS_Panel_Settings.h"
#include "Script/UI/CS_SoundMusic_OnOff.h"
#include "platform/engine/Object.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using nlohmann::json;

namespace {

json SwitchState(const CS_SoundMusic_OnOff* toggle) {
    if (!toggle) return nullptr;
    const bool showsOn = toggle->image_OnOff && toggle->image_OnOff->sprite && toggle->image_OnOff->sprite == toggle->sprite_On;
    return {{"on", toggle->IsOn()}, {"picture", showsOn ? "on" : "off"}};
}

void AddSettingsState(json& state) {
    CS_PlayController* play = CS_PlayController::PlayController.get();
    CS_Panel_Settings* page = play && play->panel_Pause ? play->panel_Pause->GetComponent<CS_Panel_Settings>() : nullptr;
    if (!page) {
        state["settings"] = nullptr;
    } else {
        json settings = {{"shown", page->gameObject()->activeInHierarchy()},
                         {"version", page->text_BuildVersion ? json(page->text_BuildVersion->text) : json(nullptr)},
                         {"sound", SwitchState(page->button_Sound)},
                         {"music", SwitchState(page->button_Music)},
                         {"vibration", SwitchState(page->button_Vibration)}};
        json language = nullptr;
        if (const mb::ui::Dropdown* list = page->dropdown_Language) {
            const int at = list->value();
            const bool valid = at >= 0 && at < static_cast<int>(page->all_LocaleCode.size());
            language = {{"options", list->options()},
                        {"value", at},
                        {"code", valid ? json(page->all_LocaleCode[at]) : json(nullptr)},
                        {"expanded", list->expanded()},
                        {"caption", list->captionText ? json(list->captionText->text) : json(nullptr)}};
        }
        settings["language"] = language;
        state["settings"] = settings;
    }

    json gate = nullptr;
    if (CS_GameInstance* root = CS_GameInstance::GameInstance.get(); root && root->agreementPopup) {
        const CS_AgreementPopup* popup = root->agreementPopup.get();
        const auto ticked = [](const mb::engine::Ref<mb::engine::Object>& mark) { return mark && mark->activeSelf(); };
        gate = {{"shown", popup->gameObject()->activeInHierarchy()},
                {"privacy", ticked(popup->go_Check_Privacy)},
                {"service", ticked(popup->go_Check_Service)}};
    }
    state["agreement"] = gate;
}

} // namespace

void AddSettingsDriver(HeadlessDriver& driver) {
    driver.AddStateSection(AddSettingsState);
    // Shows the consent popup whatever the language, so that its look can be checked in each.
    driver.AddCommand("agreementPopup", [](const json&) -> json {
        CS_GameInstance* root = CS_GameInstance::GameInstance.get();
        if (!root || !root->agreementPopup) throw DriverError("no consent popup in the loaded scenes");
        root->agreementPopup->gameObject()->SetActive(true);
        return json::object();
    });
}
