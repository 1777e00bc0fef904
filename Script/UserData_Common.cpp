// The saved record's JSON form. Records of other versions still load: missing fields take
// their start value and unknown ones are ignored; a field of the wrong type means damage.
#include "Script/UserData_Common.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <stdexcept>

using nlohmann::json;

nlohmann::json ToJson(const UserData_Common& r) {
    return {
        {"SoundOn", r.SoundOn},
        {"MusicOn", r.MusicOn},
        {"VibrationOn", r.VibrationOn},
        {"AppReviewed", r.AppReviewed},
        {"PlayCount", r.PlayCount},
        {"SkinName", r.SkinName},
        {"count_Login", r.count_Login},
        {"count_Ads_Reward", r.count_Ads_Reward},
        {"loged_BestScore", r.loged_BestScore},
        {"loged_BestScore_CPA", r.loged_BestScore_CPA},
        {"b_NickName", r.b_NickName},
        {"LocaleCode", r.LocaleCode},
        {"b_Agreement", r.b_Agreement},
        {"b_NeedShowAds", r.b_NeedShowAds},
    };
}

namespace {

void Read(const json& j, const char* name, bool& out) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return;
    if (!it->is_boolean()) throw std::runtime_error(std::string(name) + " is not a boolean");
    out = it->get<bool>();
}

void Read(const json& j, const char* name, int32_t& out) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return;
    if (!it->is_number_integer()) throw std::runtime_error(std::string(name) + " is not an integer");
    const auto v = it->get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max() ||
        (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())))
        throw std::runtime_error(std::string(name) + " is out of range");
    out = static_cast<int32_t>(v);
}

void Read(const json& j, const char* name, std::string& out) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return;
    if (!it->is_string()) throw std::runtime_error(std::string(name) + " is not a text");
    out = it->get<std::string>();
}

} // namespace

UserData_Common FromJson(const nlohmann::json& j) {
    if (!j.is_object()) throw std::runtime_error("the record is not an object");
    UserData_Common r;
    Read(j, "SoundOn", r.SoundOn);
    Read(j, "MusicOn", r.MusicOn);
    Read(j, "VibrationOn", r.VibrationOn);
    Read(j, "AppReviewed", r.AppReviewed);
    Read(j, "PlayCount", r.PlayCount);
    Read(j, "SkinName", r.SkinName);
    Read(j, "count_Login", r.count_Login);
    Read(j, "count_Ads_Reward", r.count_Ads_Reward);
    Read(j, "loged_BestScore", r.loged_BestScore);
    Read(j, "loged_BestScore_CPA", r.loged_BestScore_CPA);
    Read(j, "b_NickName", r.b_NickName);
    Read(j, "LocaleCode", r.LocaleCode);
    Read(j, "b_Agreement", r.b_Agreement);
    Read(j, "b_NeedShowAds", r.b_NeedShowAds);
    return r;
}
