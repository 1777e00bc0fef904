// The driver's view of the online account: where the start-up chain stands, the signed-in user,
// the nickname, the scores read before the game and the master panels of the account.
#include "app/HeadlessDriver.h"

#include "Script/CS_FirebaseController.h"
#include "platform/engine/Object.h"
#include "platform/ui/InputField.h"

using nlohmann::json;

namespace {

json Showing(const mb::engine::Ref<mb::engine::Object>& object) {
    return object ? json(object->activeInHierarchy()) : json(nullptr);
}

void AddAccountState(json& state) {
    const CS_FirebaseController* fc = CS_FirebaseController::FirebaseController.get();
    if (!fc) {
        state["account"] = nullptr;
        return;
    }
    state["account"] = {{"step", fc->StartupStep()},
                        {"userID", fc->userID},
                        {"userName", fc->userName},
                        {"best", fc->ScoreAtPlayStart.Score},
                        {"top1", fc->Top1ScoreAtPlayStart},
                        {"bestAtEnd", fc->ScoreAtPlayEnd.Score},
                        {"rank10AtEnd", fc->RankinfoAtPlayEnd.Rank10Score},
                        {"nickNameChanging", fc->b_NickNameChangeProgress},
                        {"nickNamePanel", Showing(fc->panel_NickNameInput)},
                        {"nickNameField", fc->input_NickName && fc->panel_NickNameInput && fc->panel_NickNameInput->activeInHierarchy()
                                              ? ScreenRect(fc->input_NickName->gameObject())
                                              : json(nullptr)},
                        {"updatePanel", Showing(fc->go_Panel_NeedUpdate)},
                        {"bubble_Size_Percent", fc->bubble_Size_Percent},
                        {"bubble_7_Interval", fc->bubble_7_Interval}};
}

} // namespace

void AddAccountDriver(HeadlessDriver& driver) { driver.AddStateSection(AddAccountState); }
