// The error popup's show and confirm steps.
#include "Script/UI/CS_UI_ErrorMessagePopup.h"

#include "Script/CS_FirebaseController.h"
#include "Script/CS_SceneController.h"
#include "Script/LocalizedText.h"
#include "platform/engine/Object.h"
#include "platform/log/Log.h"
#include "platform/ui/Text.h"

using namespace mb;

void CS_UI_ErrorMessagePopup::refreshMessage(const std::string& Code) {
    if (CS_SceneController::SceneController && CS_SceneController::SceneController->panel_Loading)
        CS_SceneController::SceneController->panel_Loading->SetActive(false);
    string_ErrorCode = Code;
    if (text_ErrorMessage) text_ErrorMessage->text = GetLocalizedText(Code);
    gameObject()->SetActive(true);
    if (text_Button) text_Button->text = GetLocalizedText(Code == "ScoreFail" ? "Retry" : "OK");
}

void CS_UI_ErrorMessagePopup::Click_Button_OK() {
    // A press that arrives after the popup closed must not start a second check.
    if (!gameObject()->activeInHierarchy()) return;
    log::Info("Confirm : " + string_ErrorCode);
    gameObject()->SetActive(false);
    if (string_ErrorCode == "ScoreFail" && CS_FirebaseController::FirebaseController)
        CS_FirebaseController::FirebaseController->NewRecordCheck();
}
