// The game's database rules in C++ (see Rules.h); keep in step with database.rules.json.
#include "platform/firebase/core/Rules.h"

#include <cstdint>

namespace mb::firebase::core {

namespace {

bool IsNonNegativeInt32(const nlohmann::json& v) {
    if (v.is_number_unsigned()) return v.get<uint64_t>() <= 2147483647ull;
    if (v.is_number_float()) {
        // 5.0 is the number 5 (the store keeps it as an integer); 5.5 is not an integer.
        double d = v.get<double>();
        return d >= 0 && d <= 2147483647.0 && d == static_cast<double>(static_cast<int64_t>(d));
    }
    if (v.is_number_integer()) {
        int64_t i = v.get<int64_t>();
        return i >= 0 && i <= 2147483647;
    }
    return false;
}

// Lengths as the service's rules measure them: UTF-16 units, so a character past U+FFFF counts two.
size_t Utf16Units(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) {
        if ((c & 0xC0) != 0x80) n += c >= 0xF0 ? 2 : 1;
    }
    return n;
}

bool StartsWith(const std::vector<std::string>& path, const std::vector<std::string>& prefix) {
    if (path.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (path[i] != prefix[i]) return false;
    }
    return true;
}

// Checks one leaf below a root ("_Test" or the database root); `rest` starts at the node name.
std::string CheckNodeLeaf(const std::string& uid, const std::vector<std::string>& rest,
                          const nlohmann::json& value) {
    const bool removing = value.is_null();
    const std::string& node = rest[0];
    if (node == "DB_Users") {
        if (rest.size() != 3) return "DB_Users holds user id / NickName or TicketTime";
        if (rest[1] != uid) return "a user writes only their own DB_Users node";
        if (rest[2] != "NickName" && rest[2] != "TicketTime") return "unknown DB_Users field " + rest[2];
        if (!removing && !value.is_string()) return rest[2] + " must be text";
        return "";
    }
    if (node == "DB_UserScore") {
        if (rest.size() != 3 || rest[2] != "Score") return "DB_UserScore holds user id / Score";
        if (rest[1] != uid) return "a user writes only their own DB_UserScore node";
        if (!removing && !IsNonNegativeInt32(value)) return "Score must be an integer >= 0";
        return "";
    }
    if (node == "DB_Top10") {
        if (rest.size() != 3) return "DB_Top10 holds key / Score and UserName";
        if (rest[2] == "Score") {
            if (!removing && !IsNonNegativeInt32(value)) return "Score must be an integer >= 0";
            return "";
        }
        if (rest[2] == "UserName") {
            if (!removing && !(value.is_string() && Utf16Units(value.get<std::string>()) <= 20)) {
                return "UserName must be text of at most 20 UTF-16 units";
            }
            return "";
        }
        return "unknown DB_Top10 field " + rest[2];
    }
    if (node == "DB_RankInfo") {
        if (rest.size() != 2) return "DB_RankInfo holds three integers";
        if (rest[1] == "ScoreCount") return "ScoreCount is written by the function only";
        if (rest[1] != "Rank10Score" && rest[1] != "Top1Score") return "unknown DB_RankInfo field " + rest[1];
        if (!removing && !IsNonNegativeInt32(value)) return rest[1] + " must be an integer >= 0";
        return "";
    }
    return "path outside the game's tree";
}

// The service grants a write only through a rule at the written node or above it, never through
// rules of its children: so the write location itself must lie at or below a grant point.
bool WriteGranted(const std::string& uid, const std::vector<std::string>& w, const ExistsBefore& existsBefore) {
    if (w.empty()) return false;
    if (w[0] == "DB_Users") return w.size() >= 2 && w[1] == uid;
    size_t base = 0;
    if (w[0] == "_Test") {
        base = 1;
        if (w.size() >= 2 && w[1] == "DB_Users") return w.size() >= 3 && w[2] == uid;
        if (w.size() == 2 && w[1] == "_Season2") return !existsBefore(w);
    } else if (w[0] == "_Season2") {
        base = 1;
        // Only the marker itself is created while absent; below it the nodes' own grants hold.
        if (w.size() == 1) return !existsBefore(w);
    } else {
        return false;
    }
    if (w.size() <= base) return false;
    const std::string& node = w[base];
    if (node == "DB_UserScore") return w.size() >= base + 2 && w[base + 1] == uid;
    if (node == "DB_Top10") return true;
    if (node == "DB_RankInfo") {
        return w.size() >= base + 2 && (w[base + 1] == "Rank10Score" || w[base + 1] == "Top1Score");
    }
    return false;
}

// Why a write of the season marker's own value is refused, or "" when it is allowed.
std::string SeasonMarkerProblem(const nlohmann::json& newValue, bool existed, bool removalAllowed) {
    if (newValue.is_null()) return removalAllowed ? "" : "the season marker is never removed";
    if (existed) return "the season marker can only be created while absent";
    if (newValue != kSeasonMarkerText) return "the season marker holds its fixed text";
    return "";
}

} // namespace

std::string CheckWrite(const std::string& uid, const std::vector<std::string>& writePath,
                       const std::vector<LeafChange>& changes, const ExistsBefore& existsBefore) {
    if (uid.empty()) return "not signed in";
    if (!WriteGranted(uid, writePath, existsBefore)) return "no rule grants a write at this node";
    if (writePath.size() == 1 && writePath[0] == "_Season2") {
        for (const auto& change : changes) {
            if (change.path.size() > 1 && !change.newValue.is_null()) return "the season marker is created as its text only";
        }
    }
    for (const auto& change : changes) {
        const auto& p = change.path;
        if (p.empty()) return "the root cannot hold a value";
        std::string why;
        if (p[0] == "_Test") {
            std::vector<std::string> rest(p.begin() + 1, p.end());
            if (rest.empty()) {
                why = "_Test holds the game's nodes";
            } else if (rest[0] == "_Season2") {
                const std::vector<std::string> marker = {"_Test", "_Season2"};
                if (rest.size() != 1) {
                    why = "the season marker is text";
                } else {
                    why = SeasonMarkerProblem(change.newValue, existsBefore(marker), false);
                }
            } else {
                why = CheckNodeLeaf(uid, rest, change.newValue);
            }
        } else if (p[0] == "_Season2") {
            const std::vector<std::string> marker = {"_Season2"};
            if (p.size() == 1) {
                // The marker of the root layout is the ranking root itself.
                // A write below the marker may empty it as a tree; only the marker itself is kept.
                const bool emptiedFromBelow = writePath.size() > 1 && StartsWith(writePath, marker);
                why = SeasonMarkerProblem(change.newValue, existsBefore(marker), emptiedFromBelow);
            } else {
                std::vector<std::string> rest(p.begin() + 1, p.end());
                if (rest[0] == "DB_Users") {
                    why = "DB_Users lies at the root in this layout";
                } else {
                    why = CheckNodeLeaf(uid, rest, change.newValue);
                }
            }
        } else if (p[0] == "DB_Users") {
            why = CheckNodeLeaf(uid, p, change.newValue);
        } else {
            why = "path outside the game's tree";
        }
        if (!why.empty()) return why;
    }
    return "";
}

std::string CheckRead(const std::string& uid, const std::vector<std::string>& path) {
    if (uid.empty()) return "not signed in";
    if (path.empty()) return "the whole tree is not readable";
    if (path[0] != "_Test" && path[0] != "DB_Users" && path[0] != "_Season2") return "path outside the game's tree";
    return "";
}

} // namespace mb::firebase::core
