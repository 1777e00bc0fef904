// The consent gate. The marks keep their state while the popup is hidden; nothing resets them.
#include "Script/CS_AgreementPopup.h"

#include "Script/CS_FirebaseController.h"
#include "Script/CS_GameInstance.h"
#include "Script/CS_SceneController.h"
#include "Script/Ploddex/CS_AppsFlyerControeller.h"
#include "platform/device/Device.h"
#include "platform/engine/Object.h"
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"

#include <string>

namespace {

// The links come from the settings file, so they are checked before the device opens them.
void OpenLink(const char* key) {
    const std::string link = mb::settings::Settings::Current().GetString(key);
    const bool web = link.rfind("https://", 0) == 0 || link.rfind("http://", 0) == 0;
    if (!web) {
        mb::log::Warning(std::string("no web address under ") + key + " in the settings; the link stays closed");
        return;
    }
    mb::device::Device::Current().OpenUrl(link);
}

bool Shown(const mb::engine::Ref<mb::engine::Object>& mark) { return mark && mark->activeSelf(); }

} // namespace

void CS_AgreementPopup::Click_OpenPrivacyPolicy() { OpenLink("links.privacyUrl"); }

void CS_AgreementPopup::Click_OpenTermsOfService() { OpenLink("links.termsUrl"); }

void CS_AgreementPopup::Click_Check_Privacy() { Flip(go_Check_Privacy); }

void CS_AgreementPopup::Click_Check_Service() { Flip(go_Check_Service); }

void CS_AgreementPopup::Flip(const mb::engine::Ref<mb::engine::Object>& mark) {
    if (!mark) return;
    mark->SetActive(!mark->activeSelf());
    if (Shown(go_Check_Privacy) && Shown(go_Check_Service)) BothAgreed();
}

void CS_AgreementPopup::BothAgreed() {
    if (CS_FirebaseController::FirebaseController) CS_FirebaseController::FirebaseController->EventLog_WithName("first_agreement");
    if (CS_AppsFlyerControeller::instance) CS_AppsFlyerControeller::instance->SendEventWithName("first_agreement");
    if (CS_GameInstance* root = CS_GameInstance::GameInstance.get()) {
        root->save_Common.b_Agreement = true;
        root->Save_Common_F();
    } else {
        mb::log::Warning("consent given without an application root; it is not kept");
    }
    if (CS_SceneController::SceneController) CS_SceneController::SceneController->LoadGame();
    gameObject()->SetActive(false);
}
