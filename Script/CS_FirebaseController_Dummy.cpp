// The dummy ranking data of the developer panel: ten made-up rows in the weekly top 10 and a
// score count, so that the ranking panel and the estimated rank have something to show.
//
// The rows would sit in the real weekly ranking of every player, so the writer runs only where
// the database cannot be the live one: the embedded local backend, the loopback server, or a
// database the settings mark as a test database. Which it is comes from the backend in use and
// from the host its address really names, never from words in the address.
#include "Script/CS_FirebaseController.h"

#include "platform/engine/Sequence.h"
#include "platform/firebase/Backend.h"
#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include "platform/settings/Settings.h"

#include <cctype>
#include <charconv>
#include <string>

using namespace mb;
using namespace mb::engine;

namespace {

constexpr int kDummyRows = 10;
constexpr int32_t kDummyScoreCount = 10000;

std::string Lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A decimal number from 0 to `max` without sign or leading zeros, the only spelling of an
// address part taken here: "0177" or "0x7f" may name another host to one resolver than to us.
bool PlainNumber(std::string_view text, int max, int* value) {
    if (text.empty() || text.size() > 5 || (text.size() > 1 && text.front() == '0')) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    std::from_chars(text.data(), text.data() + text.size(), *value);
    return *value <= max;
}

bool LoopbackIPv4(std::string_view host) {
    int parts = 0;
    int first = -1;
    while (true) {
        const size_t dot = host.find('.');
        int value = 0;
        if (!PlainNumber(host.substr(0, dot), 255, &value)) return false;
        if (parts == 0) first = value;
        ++parts;
        if (dot == std::string_view::npos) break;
        host.remove_prefix(dot + 1);
    }
    return parts == 4 && first == 127;
}

} // namespace

bool CS_FirebaseController::IsLoopbackAddress(std::string_view url) {
    const size_t blank = url.find_first_not_of(" \t\r\n");
    if (blank == std::string_view::npos) return false;
    url = url.substr(blank, url.find_last_not_of(" \t\r\n") - blank + 1);
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return false;
    const std::string name = Lowered(url.substr(0, scheme));
    if (name != "http" && name != "https") return false;
    std::string_view authority = url.substr(scheme + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // Only what a bare host and port are made of: a user part ('@'), an escape ('%') or a
    // backslash lets the text show one host while the connection goes to another.
    for (char c : authority)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != ':' && c != '[' && c != ']')
            return false;

    std::string_view host = authority;
    std::string_view port;
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) return false;
        host = authority.substr(0, close + 1);
        port = authority.substr(close + 1);
    } else if (const size_t colon = authority.find(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon);
    }
    if (!port.empty()) {
        int number = 0;
        if (port.front() != ':' || !PlainNumber(port.substr(1), 65535, &number)) return false;
    }
    const std::string lowered = Lowered(host);
    return lowered == "localhost" || lowered == "[::1]" || LoopbackIPv4(host);
}

bool CS_FirebaseController::DummyDataAllowed(std::string* why) {
    const firebase::Backend* backend = Services::Get().backend;
    if (!backend) {
        *why = "there is no backend";
        return false;
    }
    if (backend->Kind() == "local") return true;
    const settings::Settings& settings = settings::Settings::Current();
    if (backend->Kind() == "rest") {
        const std::string url = settings.GetString("firebase.databaseUrl");
        if (IsLoopbackAddress(url)) return true;
        if (settings.GetBool("firebase.testDatabase", false)) return true;
        *why = "the database at " + log::Address(url) +
               " is not on this machine and the settings do not mark it firebase.testDatabase";
        return false;
    }
    *why = "the backend \"" + backend->Kind() + "\" is not known to be a test database";
    return false;
}

void CS_FirebaseController::SetDummyData() {
    std::string why;
    if (!DummyDataAllowed(&why)) {
        log::Error("SetDummyData refused: " + why);
        return;
    }
    StartSequence("CRT_SendDummyData", CRT_SendDummyData());
}

Sequence CS_FirebaseController::CRT_SendDummyData() {
    if (!DB_Top10.IsValid() || !DB_RankInfo.IsValid()) {
        log::Warning("SetDummyData: the backend has not started; nothing written");
        co_return;
    }
    // Requests only: nobody waits for them, and the worker keeps their order.
    for (int i = 0; i < kDummyRows; ++i) {
        const std::string key = "Dummy_" + std::to_string(i);
        DB_Top10.Child(key).Child("Score").SetValueAsync(static_cast<int32_t>(i + 1));
        DB_Top10.Child(key).Child("UserName").SetValueAsync(key);
        co_await WaitForEndOfFrame{};
    }
    DB_RankInfo.Child("ScoreCount").SetValueAsync(kDummyScoreCount);
}
