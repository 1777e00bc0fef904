// The social SDK answers its init in a later frame on the main thread; from there the chain
// runs on in the ad controller.
#include "Script/Ploddex/CS_FacebookController.h"

#include "Script/CS_AdsController.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/sdk/FacebookSdk.h"

using namespace mb;

void CS_FacebookController::Awake() {
    sdk::FacebookSdk& facebook = sdk::FacebookSdk::Current();
    if (facebook.IsInitialized()) {
        facebook.ActivateApp();
        ApplyFacebookSettings();
        return;
    }
    engine::Ref<CS_FacebookController> self(this);
    facebook.Init(
        [self] {
            if (self) self->OnInitComplete();
        },
        [self](bool isGameShown) {
            if (self) self->OnHideGame(isGameShown);
        });
}

void CS_FacebookController::OnInitComplete() {
    log::Info("Facebook SDK Initialized");
    sdk::FacebookSdk& facebook = sdk::FacebookSdk::Current();
    if (!facebook.IsInitialized()) {
        log::Error("Failed to initialize Facebook SDK.");
        return;
    }
    facebook.ActivateApp();
    ApplyFacebookSettings();
}

void CS_FacebookController::OnHideGame(bool isGameShown) {
    log::Info(isGameShown ? "App is active." : "App is in background.");
    engine::Time::SetTimeScale(isGameShown ? 1.0f : 0.0f);
}

void CS_FacebookController::ApplyFacebookSettings() {
    sdk::FacebookSdk::Current().SetDataProcessingOptions({});
    if (CS_AdsController::AdsController) CS_AdsController::AdsController->Init();
}
