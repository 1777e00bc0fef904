// The game's additions to the headless driver: each feature adds its commands and state here.
#include "app/HeadlessDriver.h"

void AddAccountDriver(HeadlessDriver& driver);
void AddAdsDriver(HeadlessDriver& driver);
void AddAudioDriver(HeadlessDriver& driver);
void AddBombDriver(HeadlessDriver& driver);
void AddNewAnimalDriver(HeadlessDriver& driver);
void AddTextDriver(HeadlessDriver& driver);
void AddGameOverDriver(HeadlessDriver& driver);
void AddGameplayDriver(HeadlessDriver& driver);
void AddLayoutDriver(HeadlessDriver& driver);
void AddPanelDriver(HeadlessDriver& driver);
void AddSunsetDriver(HeadlessDriver& driver);
void AddRankingDriver(HeadlessDriver& driver);
void AddSettingsDriver(HeadlessDriver& driver);
void AddReviewDriver(HeadlessDriver& driver);
void AddPushDriver(HeadlessDriver& driver);
void AddTitleDriver(HeadlessDriver& driver);

void AddGameDriverExtensions(HeadlessDriver& driver) {
    (void)driver;
    AddAccountDriver(driver);
    AddAdsDriver(driver);
    AddAudioDriver(driver);
    AddBombDriver(driver);
    AddNewAnimalDriver(driver);
    AddTextDriver(driver);
    AddGameOverDriver(driver);
    AddGameplayDriver(driver);
    AddLayoutDriver(driver);
    AddPanelDriver(driver);
    AddSunsetDriver(driver);
    AddRankingDriver(driver);
    AddSettingsDriver(driver);
    AddTitleDriver(driver);
    AddReviewDriver(driver);
    AddPushDriver(driver);
}
