// The outside-SDK chain from the master scene's creation into the game: the social SDK, the ad
// wrapper, then the backend and attribution; and the links that end it for good.
#include "tests/ads/AdsRun.h"

#include "Script/Ploddex/CS_AirbridgeController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"
#include "platform/sdk/AdWrapper.h"
#include "platform/sdk/FacebookSdk.h"

using nlohmann::json;
using Strings = std::vector<std::string>;

namespace {

const json kKeys = {{"appsFlyerDevKey", "AbCdEfGhIjKlMnOpQrSt12"}, {"facebookAppId", "1234"}, {"maxSdkKey", "k"}};

class AdsStartup : public AdsRun {};

TEST_F(AdsStartup, ChainRunsSocialThenAdsThenBackendAndAttributionIntoTheGame) {
    StartWith(kKeys);
    ASSERT_TRUE(UntilGame());

    EXPECT_EQ(Names(Lines("facebook_events.jsonl")), (Strings{"init", "activateApp", "setDataProcessingOptions"}));
    EXPECT_EQ(Lines("facebook_events.jsonl")[2]["options"], json::array()) << "an empty list";
    EXPECT_EQ(Names(Lines("max_events.jsonl")), (Strings{"initialize", "initialized"}));
    EXPECT_EQ(Lines("max_events.jsonl")[0]["sdkKeySet"], true);

    // Debug logging at creation; the start after the backend's, with the key and an empty app id.
    const std::vector<json> appsFlyer = ServiceLines("AppsFlyer");
    const Strings names = Names(appsFlyer);
    auto at = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    EXPECT_EQ(at("setIsDebug"), 0);
    EXPECT_LT(at("af_app_opened"), at("initSDK")) << "the first launch's event reaches the SDK before its start";
    EXPECT_EQ(at("startSDK"), at("initSDK") + 1);
    const json& init = appsFlyer[static_cast<size_t>(at("initSDK"))];
    EXPECT_EQ(init["devKeyLength"], 22);
    EXPECT_EQ(init["appId"], "");
    EXPECT_EQ(init.dump().find("AbCdEf"), std::string::npos) << "no key is written";

    EXPECT_GE(LogIndex("Facebook SDK Initialized"), 0);
    EXPECT_EQ(CountLogs("Failed to initialize Facebook SDK."), 0);
}

TEST_F(AdsStartup, AFailedLinkEndsTheChainSilently) {
    struct Row {
        const char* name;
        json sdk;
        Strings facebook;     // the social SDK's calls
        Strings ads;          // the ad wrapper's calls
        bool failedLine;
    };
    const std::vector<Row> rows = {
        {"social SDK fails", {{"facebook", {{"initFails", true}}}}, {"init"}, {}, true},
        {"ad wrapper never initialises", {{"mediation", {{"neverInitialize", true}}}},
         {"init", "activateApp", "setDataProcessingOptions"}, {"initialize"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        logs.clear();
        StartWith(row.sdk);
        EXPECT_FALSE(UntilGame(600));
        const json state = Look();
        EXPECT_EQ(state["activeScene"], "Scene_Master");
        EXPECT_EQ(state["account"]["step"], "") << "the backend is never started";
        EXPECT_TRUE(state["errorPopup"].is_null()) << "nothing is shown";
        EXPECT_EQ(Names(Lines("facebook_events.jsonl")), row.facebook);
        EXPECT_EQ(Names(Lines("max_events.jsonl")), row.ads);
        const Strings appsFlyer = Names(ServiceLines("AppsFlyer"));
        EXPECT_EQ(std::count(appsFlyer.begin(), appsFlyer.end(), "initSDK"), 0);
        EXPECT_GE(LogIndex("Facebook SDK Initialized"), 0);
        if (row.failedLine) {
            EXPECT_GT(LogIndex("Failed to initialize Facebook SDK."), LogIndex("Facebook SDK Initialized"));
        } else {
            EXPECT_EQ(LogIndex("Failed to initialize Facebook SDK."), -1);
        }
        Stop();
        std::filesystem::remove_all(folder);
    }
}

TEST_F(AdsStartup, DriverCanKeepTheWrapperFromInitialising) {
    StartWith(json::object());
    Send({{"op", "ads"}, {"neverInitialize", true}});
    EXPECT_FALSE(UntilGame(400));
    EXPECT_FALSE(Look()["ads"]["initialized"]);
    EXPECT_EQ(Names(Lines("max_events.jsonl")), (Strings{"initialize"}));
}

TEST_F(AdsStartup, AnAlreadyInitialisedSocialSdkGoesOnDuringCreationWithoutAHideHandler) {
    StartWith({{"facebook", {{"initialized", true}}}});
    ASSERT_TRUE(UntilGame());
    EXPECT_EQ(Names(Lines("facebook_events.jsonl")), (Strings{"activateApp", "setDataProcessingOptions"}));
    EXPECT_EQ(LogIndex("Facebook SDK Initialized"), -1);
    // No hide handler was registered on this path: the notice changes nothing.
    Send({{"op", "ads"}, {"gameShown", false}});
    Frames(1);
    EXPECT_EQ(Look()["timeScale"], 1);
    EXPECT_EQ(LogIndex("App is in background."), -1);
}

TEST_F(AdsStartup, HideNoticeStopsAndRestartsGameTime) {
    StartWith(json::object());
    ASSERT_TRUE(UntilGame());
    Send({{"op", "ads"}, {"gameShown", false}});
    Frames(1);
    EXPECT_EQ(Look()["timeScale"], 0);
    EXPECT_GE(LogIndex("App is in background."), 0);
    Send({{"op", "ads"}, {"gameShown", true}});
    Frames(1);
    EXPECT_EQ(Look()["timeScale"], 1);
    EXPECT_GE(LogIndex("App is active."), 0);
}

TEST_F(AdsStartup, InterstitialClickedActsOnlyWhileAPlacementRuns) {
    StartWith(json::object());
    ASSERT_TRUE(UntilGame());
    Look();
    logs.clear();
    mb::sdk::AdWrapper::Current().RaiseInterstitialClicked();
    Frames(2);
    Look();
    EXPECT_EQ(LogIndex("AfterInterstitialClosed"), -1) << "no placement runs";
    EXPECT_FALSE(last["ads"]["adsPlaying"]);
}

TEST_F(AdsStartup, MalformedDeveloperKeyIsRefusedWithOneWarning) {
    StartWith({{"appsFlyerDevKey", "short-key"}});
    ASSERT_TRUE(UntilGame());
    int warnings = 0;
    for (const auto& line : logs) warnings += line.find("sdk.appsFlyerDevKey refused") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    for (const json& line : ServiceLines("AppsFlyer")) {
        if (line.value("call", "") == "initSDK") {
            EXPECT_EQ(line["devKeyLength"], 0);
        }
    }
}

TEST_F(AdsStartup, AirbridgeUserCarriesOnlyTheIdAndTheAlias) {
    StartWith(json::object());
    ASSERT_TRUE(UntilGame());
    mb::engine::Object* holder = nullptr;
    for (int i = 0; i < mb::engine::SceneManager::sceneCount() && !holder; ++i)
        holder = mb::engine::SceneManager::GetSceneAt(i)->FindObject("CS_AirbridgeController");
    ASSERT_NE(holder, nullptr);
    holder->GetComponent<CS_AirbridgeController>()->SetAirbridgeUserID("user-1");
    const std::vector<json> airbridge = ServiceLines("Airbridge");
    ASSERT_FALSE(airbridge.empty());
    EXPECT_EQ(airbridge.back(), (json{{"service", "Airbridge"}, {"call", "setUser"}, {"id", "user-1"}, {"alias", {{"key", "value"}}}}));
}

} // namespace
