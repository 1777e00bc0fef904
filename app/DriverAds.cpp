// The driver's view of the ads and the outside SDKs: the running placement, the rewarded video
// panel and its availability, and what each outside service was sent since the last state;
// the command "ads" makes a video available or not, finishes or closes the one playing, keeps
// the ad wrapper from ever initialising, and raises the social SDK's hide notice.
#include "app/App.h"
#include "app/HeadlessDriver.h"

#include "Script/CS_AdsController.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/sdk/AdWrapper.h"
#include "platform/sdk/Attribution.h"
#include "platform/sdk/EventLog.h"
#include "platform/sdk/FacebookSdk.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>

using nlohmann::json;

namespace {

// Lines of each event file already reported, by file; one per driver, so a new run starts afresh.
using Seen = std::map<std::filesystem::path, size_t>;

std::vector<json> NewLines(Seen& seenLines, const std::filesystem::path& file) {
    std::vector<json> lines = mb::sdk::EventLog::ReadLines(file);
    size_t& seen = seenLines[file];
    if (seen > lines.size()) seen = 0;   // a new run's file
    std::vector<json> fresh(lines.begin() + static_cast<std::ptrdiff_t>(seen), lines.end());
    seen = lines.size();
    return fresh;
}

void AddAdsState(Seen& seen, json& state) {
    const std::filesystem::path folder = mb::device::Device::Current().DataFolder();
    json events = {{"Facebook", json::array()}, {"AppLovin", json::array()}, {"AppsFlyer", json::array()},
                   {"Airbridge", json::array()}, {"Firebase", json::array()}};
    for (json& line : NewLines(seen, folder / mb::sdk::FacebookSdk::kFileName)) events["Facebook"].push_back(std::move(line));
    for (json& line : NewLines(seen, folder / mb::sdk::AdWrapper::kFileName)) events["AppLovin"].push_back(std::move(line));
    for (const char* service : {"AppsFlyer", "Airbridge"})
        for (json& line : NewLines(seen, folder / mb::sdk::Attribution::FileNameFor(service)))
            events[service].push_back(std::move(line));
    for (json& line : NewLines(seen, folder / "analytics_events.jsonl")) events["Firebase"].push_back(std::move(line));

    const CS_AdsController* ads = CS_AdsController::AdsController.get();
    const mb::sdk::AdWrapper* wrapper = mb::sdk::AdWrapper::IfExists();
    state["ads"] = {{"calledType", ads ? json(ads->string_AdsCalledType) : json(nullptr)},
                    {"adsPlaying", ads ? json(ads->b_AdsPlaying) : json(nullptr)},
                    {"initialized", wrapper && wrapper->IsInitialized()},
                    {"videoShowing", wrapper && wrapper->VideoShowing()},
                    {"videoSecondsLeft", wrapper ? wrapper->VideoSecondsLeft() : 0.0},
                    {"videoAvailable", wrapper && wrapper->IsRewardedVideoAvailable()},
                    {"events", std::move(events)}};
}

json AdsCommand(HeadlessDriver& driver, const json& request) {
    // Checked whole before anything changes.
    // null hands availability back to the settings' loading.
    const bool setAvailable = request.contains("videoAvailable");
    int available = -1;
    if (setAvailable && !request["videoAvailable"].is_null()) available = driver::Boolean(request, "videoAvailable") ? 1 : 0;
    std::string video;
    if (request.contains("video")) {
        video = driver::Text(request, "video");
        if (video != "finish" && video != "close") throw DriverError("video must be \"finish\" or \"close\"");
    }
    std::optional<bool> never;
    if (request.contains("neverInitialize")) never = driver::Boolean(request, "neverInitialize");
    std::optional<bool> shown;
    if (request.contains("gameShown")) shown = driver::Boolean(request, "gameShown");
    if (!setAvailable && video.empty() && !never && !shown)
        throw DriverError("ads needs videoAvailable, video, neverInitialize or gameShown");

    driver.app().engine().PostEvent({.type = mb::engine::InputEvent::Type::Action, .action = [=] {
        mb::sdk::AdWrapper& wrapper = mb::sdk::AdWrapper::Current();
        if (never) wrapper.SetNeverInitialize(*never);
        if (setAvailable) wrapper.SetVideoAvailable(available < 0 ? std::nullopt : std::optional<bool>(available == 1));
        if (video == "finish") wrapper.FinishVideo();
        if (video == "close") wrapper.CloseVideo();
        if (shown) mb::sdk::FacebookSdk::Current().RaiseHideNotice(*shown);
    }});
    return json::object();
}

} // namespace

void AddAdsDriver(HeadlessDriver& driver) {
    auto seen = std::make_shared<Seen>();
    driver.AddStateSection([seen](json& state) { AddAdsState(*seen, state); });
    driver.AddCommand("ads", [&driver](const json& request) { return AdsCommand(driver, request); });
}
