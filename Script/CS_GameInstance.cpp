// The application root's start-up and the saved record's read, create and write paths.
#include "Script/CS_GameInstance.h"

#include "Script/CS_AgreementPopup.h"
#include "Script/CS_SkinController.h"
#include "Script/LocalizedText.h"
#include "Script/Ploddex/CS_AppsFlyerControeller.h"
#include "Script/SaveFile.h"
#include "platform/data/DataStore.h"
#include "platform/data/GuardedFile.h"
#include "platform/device/Device.h"
#include "platform/log/Log.h"
#include "platform/services/Services.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using namespace mb;
using namespace mb::engine;
using nlohmann::json;

Ref<CS_GameInstance> CS_GameInstance::GameInstance;

const std::vector<std::string>& LocaleCodes() {
    static const std::vector<std::string> codes = {"cn", "da", "de", "el", "en", "es", "fi", "fr", "id", "it",
                                                   "jp", "ko", "nl", "pt", "ru", "sa", "th", "tw", "vi"};
    return codes;
}

std::string LocaleCodeFor(const std::string& language, const std::string& script, const std::string& region) {
    static const std::pair<const char*, const char*> direct[] = {
        {"ar", "sa"}, {"da", "da"}, {"nl", "nl"}, {"fi", "fi"}, {"fr", "fr"}, {"de", "de"},
        {"el", "el"}, {"id", "id"}, {"in", "id"}, {"it", "it"}, {"ja", "jp"}, {"ko", "ko"},
        {"pt", "pt"}, {"ru", "ru"}, {"es", "es"}, {"th", "th"}, {"vi", "vi"},
    };
    for (auto [lang, code] : direct) {
        if (language == lang) return code;
    }
    if (language == "zh") {
        // Chinese names its variant by script, or by region on systems that give no script;
        // Chinese with neither is not a variant the game can pick.
        if (script == "Hans") return "cn";
        if (script == "Hant") return "tw";
        if (region == "CN" || region == "SG") return "cn";
        if (region == "TW" || region == "HK" || region == "MO") return "tw";
    }
    return "en";
}

CS_GameInstance::CS_GameInstance() : all_LocaleCode(LocaleCodes()) {}

void CS_GameInstance::Awake() {
    GameInstance = this;
    if (data::DataStore* store = Services::Get().dataStore) {
        TextTable = &store->Get("TextTable");
        Text_LocaleName = &store->Get("Text_LocaleName");
    } else {
        log::Error("CS_GameInstance: no data-table store");
    }
    if (agreementPopup) agreementPopup->gameObject()->SetActive(false);
}

void CS_GameInstance::Start() { StartSequence("CRT_Load", CRT_Load()); }

Sequence CS_GameInstance::CRT_Load() {
    co_await WaitForEndOfFrame{};
    ReadOrCreateSave();
    RefreshAllTextBinders();   // binders that started in the first frame showed "en"
    co_await WaitForEndOfFrame{};
    if (CS_SkinController::instance) CS_SkinController::instance->ChangeSkin(save_Common.SkinName);
}

int CS_GameInstance::LocaleIndex(const std::string& code) const {
    auto it = std::find(all_LocaleCode.begin(), all_LocaleCode.end(), code);
    return it == all_LocaleCode.end() ? -1 : static_cast<int>(it - all_LocaleCode.begin());
}

void CS_GameInstance::CheckLangCode() {
    const device::Locale locale = device::Device::Current().SystemLocale();
    LocaleCode = LocaleCodeFor(locale.language, locale.script, locale.region);
}

std::filesystem::path CS_GameInstance::SaveFilePath() const {
    return device::Device::Current().DataFolder() / "UserData_Common.json";
}

std::filesystem::path CS_GameInstance::StandInPath() const {
    return device::Device::Current().DataFolder() / "UserData_Common.json.standin";
}

CS_GameInstance::FileState CS_GameInstance::LoadOrKeepAside(const std::filesystem::path& path,
                                                            std::optional<UserData_Common>* record) {
    const data::ReadResult read = savefile::Read(path);
    switch (read.status) {
    case data::ReadStatus::Missing:
        return FileState::Free;
    case data::ReadStatus::Unreadable:
        // Whatever the player had is still in there: it is neither replaced nor moved.
        log::Error("save file could not be read and is left as it is: " + read.error);
        return FileState::Blocked;
    case data::ReadStatus::Read:
        if ((*record = ByteToObject(read.bytes))) return FileState::Loaded;
        break;
    case data::ReadStatus::NotAFile:
        log::Warning(read.error);
        break;
    }
    // Keep what was there for whoever can still read it; a new record takes its place.
    std::string error;
    if (auto aside = savefile::KeepAside(path, &error)) {
        log::Warning("damaged save file kept as " + aside->string());
        return FileState::Free;
    }
    log::Error("damaged save file could not be kept aside, so it is not saved over: " + error);
    return FileState::Blocked;
}

void CS_GameInstance::ReadOrCreateSave() {
    std::optional<UserData_Common> stored;
    const FileState record = LoadOrKeepAside(SaveFilePath(), &stored);
    if (record != FileState::Blocked) {
        saveTarget_ = SaveTarget::Record;
        // With no record left, what was played on a stand-in is the newest the player has.
        if (record == FileState::Free && LoadOrKeepAside(StandInPath(), &stored) == FileState::Loaded)
            log::Warning("the stand-in record takes the place of the missing save file");
        // A stand-in must never shadow the record on a later start; it is kept, renamed, for
        // whoever wants what was played on it.
        std::error_code ec;
        if (std::filesystem::symlink_status(StandInPath(), ec).type() != std::filesystem::file_type::not_found) {
            std::string error;
            if (auto aside = savefile::KeepAside(StandInPath(), &error, "superseded")) {
                log::Warning("the record is back; the stand-in record is kept as " + aside->string());
            } else {
                log::Warning("the stand-in record could not be renamed: " + error);
            }
        }
    } else {
        // Play on a stand-in beside the record, which a later start reads again until the
        // record itself can be read.
        const FileState standIn = LoadOrKeepAside(StandInPath(), &stored);
        if (standIn == FileState::Blocked) {
            saveTarget_ = SaveTarget::Nowhere;
            log::Error("neither the save file nor its stand-in can be written over: nothing is saved this run");
        } else {
            saveTarget_ = SaveTarget::StandIn;
            log::Error("playing on a stand-in record saved as " + StandInPath().string());
        }
    }
    if (stored) {
        save_Common = *stored;
        log::Info("save file loaded");
        log::Info("Saved Language Code = " + save_Common.LocaleCode);
        // A code this game did not write has no fonts or texts: detect it like an empty one.
        if (save_Common.LocaleCode.empty() || LocaleIndex(save_Common.LocaleCode) < 0) {
            CheckLangCode();
            save_Common.LocaleCode = LocaleCode;
        }
        LocaleCode = save_Common.LocaleCode;
        return;
    }
    log::Info(" Save does not exit. Create new save file ");
    CheckLangCode();
    save_Common.LocaleCode = LocaleCode;
    save_Common.b_NickName = false;
    save_Common.SoundOn = true;
    save_Common.MusicOn = true;
    save_Common.VibrationOn = true;
    save_Common.SkinName = "";
    Save_Common_F();
    if (CS_AppsFlyerControeller::instance) CS_AppsFlyerControeller::instance->SendEventWithName("af_app_opened");
    log::Info("Log : af_app_opened");
}

std::optional<std::filesystem::path> CS_GameInstance::SaveTargetPath() const {
    switch (saveTarget_) {
    case SaveTarget::Record: return SaveFilePath();
    case SaveTarget::StandIn: return StandInPath();
    case SaveTarget::Nowhere: break;
    }
    return std::nullopt;
}

bool CS_GameInstance::WriteRecord(std::string* error) {
    const auto target = SaveTargetPath();
    if (!target) {
        if (error) *error = "the save file and its stand-in hold data that cannot be kept aside; not saving over them";
        return false;
    }
    const auto bytes = ObjectToByte(save_Common);
    if (!bytes) {
        if (error) *error = "the record could not be encoded";
        return false;
    }
    return savefile::ReplaceAtomically(*target, *bytes, error);
}

void CS_GameInstance::Save_Common_F() {
    std::string error;
    if (WriteRecord(&error)) {
        log::Info("Data saved on " + SaveTargetPath()->string());
    } else {
        log::Warning(error);
        log::Info("Save_Common_F Failed !");
    }
}

void CS_GameInstance::SaveAndQuit() {
    std::string error;
    if (WriteRecord(&error)) {
        log::Info("Data saved successfully. Quitting app...");
    } else {
        log::Warning(error);
        log::Error("SaveAndQuit Failed! Quitting app...");
    }
    QuitApplication();
}

void CS_GameInstance::QuitApplication() { device::Device::Current().Quit(); }

std::optional<std::vector<uint8_t>> CS_GameInstance::ObjectToByte(const UserData_Common& record) {
    try {
        const std::string text = ToJson(record).dump(2);
        return std::vector<uint8_t>(text.begin(), text.end());
    } catch (const std::exception& e) {
        log::Warning(std::string("ObjectToByte: ") + e.what());
        return std::nullopt;
    }
}

std::optional<UserData_Common> CS_GameInstance::ByteToObject(const std::vector<uint8_t>& bytes) {
    try {
        return FromJson(json::parse(bytes.begin(), bytes.end()));
    } catch (const std::exception& e) {
        log::Warning(std::string("ByteToObject: ") + e.what());
        return std::nullopt;
    }
}
