// The one saved record of the device: settings, language, skin, consent, counters and flags.
// A plain record: CS_GameInstance owns the one instance and writes it whole after every change.
#pragma once

#include <cstdint>
#include <string>

struct UserData_Common {
    bool SoundOn = false;
    bool MusicOn = false;
    bool VibrationOn = false;
    bool AppReviewed = false;
    int32_t PlayCount = 0;
    std::string SkinName;
    int32_t count_Login = 0;
    int32_t count_Ads_Reward = 0;
    int32_t loged_BestScore = 0;
    int32_t loged_BestScore_CPA = 0;
    bool b_NickName = false;
    std::string LocaleCode;
    bool b_Agreement = false;
    bool b_NeedShowAds = false;

    bool operator==(const UserData_Common&) const = default;
};

#include <nlohmann/json_fwd.hpp>

/// The record as JSON with its field names.
nlohmann::json ToJson(const UserData_Common& record);
/// The record from JSON: a missing field reads as zero, false or empty, unknown fields are
/// ignored; throws std::exception when the JSON is not an object or a field has the wrong type.
UserData_Common FromJson(const nlohmann::json& j);
