// The driver's view of localized text: the state field "errorPopup" (the message code the error
// popup shows, null while it is hidden) and the command "errorPopup" that raises it as a failing
// step would, so tests can reach the popup without staging the failure.
#include "app/HeadlessDriver.h"

#include "Script/CS_SceneController.h"
#include "Script/UI/CS_UI_ErrorMessagePopup.h"
#include "platform/engine/Object.h"

using nlohmann::json;

void AddTextDriver(HeadlessDriver& driver) {
    driver.AddStateSection([](json& state) {
        CS_SceneController* controller = CS_SceneController::SceneController.get();
        CS_UI_ErrorMessagePopup* popup = controller ? controller->ErrorMessagePopup.get() : nullptr;
        state["errorPopup"] = popup && popup->gameObject()->activeInHierarchy() ? json(popup->string_ErrorCode)
                                                                                : json(nullptr);
    });
    driver.AddCommand("errorPopup", [](const json& request) {
        if (!request.contains("code") || !request["code"].is_string()) throw DriverError("errorPopup needs a code");
        CS_SceneController* controller = CS_SceneController::SceneController.get();
        CS_UI_ErrorMessagePopup* popup = controller ? controller->ErrorMessagePopup.get() : nullptr;
        if (!popup) throw DriverError("no error popup in the loaded scenes");
        popup->refreshMessage(request["code"].get<std::string>());
        return json::object();
    });
}
