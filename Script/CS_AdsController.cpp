// The ads manager. The placements come with their feature; the operations are here so that
// callers can be written now.
#include "Script/CS_AdsController.h"

mb::engine::Ref<CS_AdsController> CS_AdsController::AdsController;

void CS_AdsController::Awake() { AdsController = this; }
void CS_AdsController::ShowAds(const std::string&) {}
void CS_AdsController::ShowRewardAds(const std::string&) {}
void CS_AdsController::ShowBanner() {}
void CS_AdsController::HideBanner() {}
