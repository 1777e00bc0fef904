// The user helper sends only what identifies the user to the service: no sample e-mail address
// or phone number is attached to a real player.
#include "Script/Ploddex/CS_AirbridgeController.h"

#include "platform/device/Device.h"
#include "platform/sdk/Attribution.h"

void CS_AirbridgeController::SetAirbridgeUserID(const std::string& UserID) {
    mb::sdk::Attribution airbridge("Airbridge", mb::device::Device::Current().DataFolder());
    airbridge.SetUser(UserID, {{"key", "value"}});
}
