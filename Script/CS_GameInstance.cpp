// The application root's start-up and the saved record's read, create and write paths.
#include "Script/CS_GameInstance.h"

#include "Script/CS_AgreementPopup.h"
#include "Script/CS_SkinController.h"
#include "Script/LocalizedText.h"
#include "Script/Ploddex/CS_AppsFlyerControeller.h"
#include "Script/SaveFile.h"
#include "platform/data/DataStore.h"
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

void CS_GameInstance::ReadOrCreateSave() {
    const std::filesystem::path path = SaveFilePath();
    std::optional<UserData_Common> stored;
    if (auto bytes = savefile::ReadAll(path)) {
        stored = ByteToObject(*bytes);
        if (!stored) {
            // Keep what was there for whoever can still read it; a new record takes its place.
            if (auto aside = savefile::KeepAside(path)) {
                log::Warning("damaged save file kept as " + aside->string());
            } else {
                log::Error("damaged save file could not be kept aside: " + path.string());
            }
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

bool CS_GameInstance::WriteRecord(std::string* error) {
    const auto bytes = ObjectToByte(save_Common);
    if (!bytes) {
        if (error) *error = "the record could not be encoded";
        return false;
    }
    return savefile::ReplaceAtomically(SaveFilePath(), *bytes, error);
}

void CS_GameInstance::Save_Common_F() {
    std::string error;
    if (WriteRecord(&error)) {
        log::Info("Data saved on " + SaveFilePath().string());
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
