// The social SDK's stand-in: initialise with an init callback and a hide notice, activate the
// app, set the data-processing options. Every call is recorded as a JSON line in
// "facebook_events.jsonl" in the data folder: {"call": name, ...}. Its init callback arrives
// once, on the main thread, in a later frame than the request (through the main-thread queue).
//
// Settings: "sdk.facebookAppId" (only whether it is set is recorded), "sdk.facebook.initFails"
// (true: the init callback comes but the SDK stays uninitialised), "sdk.facebook.initialized"
// (true: the SDK reports itself initialised from the start, as after an earlier init).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mb::sdk {

class EventLog;

class FacebookSdk {
public:
    /// The file name in the data folder.
    static constexpr const char* kFileName = "facebook_events.jsonl";

    /// The run's SDK. Main thread.
    static FacebookSdk& Current();
    /// Forgets the run (initialised state, pending calls): the next run starts afresh and
    /// reads the settings again. Main thread.
    static void ResetForRun();

    bool IsInitialized() const;
    /// Starts the SDK; `onInit` comes later on the main thread, `onHide(isGameShown)` whenever
    /// the SDK covers or uncovers the game. Main thread.
    void Init(std::function<void()> onInit, std::function<void(bool isGameShown)> onHide);
    void ActivateApp();
    void SetDataProcessingOptions(const std::vector<std::string>& options);
    /// Raises the hide notice as the SDK's own screens would (driver and tests). Main thread.
    void RaiseHideNotice(bool isGameShown);

private:
    FacebookSdk();
    void Record(const std::string& call, const std::string& key = {}, const std::string& value = {});

    bool initialized_ = false;
    bool initFails_ = false;
    bool initRequested_ = false;
    std::function<void(bool)> onHide_;
    std::unique_ptr<EventLog> log_;
};

} // namespace mb::sdk
