// The installation registry (see Installations.h).
#include "platform/firebase/core/Installations.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>

#include "platform/firebase/core/Sha256.h"
#include "platform/log/Log.h"

namespace mb::firebase::core {

namespace {

constexpr const char* kBase64Url = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

std::string NewInstallationId() {
    std::random_device device;  // getrandom() on Linux
    unsigned char bytes[17];
    for (auto& b : bytes) b = static_cast<unsigned char>(device() & 0xFF);
    bytes[0] = static_cast<unsigned char>(0x70 | (bytes[0] & 0x0F));
    std::string out;
    for (size_t i = 0; i + 2 < sizeof bytes; i += 3) {
        uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        for (int s = 18; s >= 0; s -= 6) out += kBase64Url[(v >> s) & 63];
    }
    // 17 bytes give 22 full characters and a partial one, which is dropped.
    uint32_t tail = (uint32_t{bytes[15]} << 16) | (uint32_t{bytes[16]} << 8);
    out += kBase64Url[(tail >> 18) & 63];
    out += kBase64Url[(tail >> 12) & 63];
    return out.substr(0, 22);
}

bool IsValidInstallationId(const std::string& fid) {
    if (fid.size() != 22) return false;
    for (char c : fid) {
        if (std::string_view(kBase64Url).find(c) == std::string_view::npos) return false;
    }
    // The first character carries the first 6 bits: 0111xx is 'c' to 'f'.
    return fid[0] >= 'c' && fid[0] <= 'f';
}

InstallationRegistry::InstallationRegistry(std::string file, int64_t tokenLifetimeSeconds)
    : file_(std::move(file)), lifetime_(tokenLifetimeSeconds) {
    if (file_.empty()) return;
    std::ifstream in(file_);
    if (!in) return;
    auto all = nlohmann::json::parse(in, nullptr, false);
    if (!all.is_object()) {
        log::Warning("installations: " + file_ + " is damaged; starting with no installations");
        return;
    }
    for (auto it = all.begin(); it != all.end(); ++it) {
        const auto& v = it.value();
        if (!IsValidInstallationId(it.key()) || !v.is_object() || !v.contains("refresh") || !v["refresh"].is_string()) {
            continue;
        }
        Entry e;
        e.refreshDigest = v["refresh"].get<std::string>();
        entries_[it.key()] = e;  // auth tokens do not outlive a restart; clients make new ones
    }
}

Outcome InstallationRegistry::IssueLocked(const std::string& fid, Entry& entry) {
    const std::string token = RandomToken(64);
    entry.tokenDigest = Sha256Hex(token);
    entry.tokenExpires = Now() + lifetime_;
    Outcome o;
    o.value = {{"fid", fid}, {"token", token}, {"expiresIn", lifetime_}};
    return o;
}

void InstallationRegistry::SaveLocked() {
    if (file_.empty()) return;
    nlohmann::json all = nlohmann::json::object();
    for (const auto& [fid, e] : entries_) all[fid] = {{"refresh", e.refreshDigest}};
    const std::string temp = file_ + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << all.dump();
        if (!out) {
            log::Warning("installations: cannot write " + file_);
            return;
        }
    }
    if (std::rename(temp.c_str(), file_.c_str()) != 0) log::Warning("installations: cannot replace " + file_);
}

Outcome InstallationRegistry::Create(const std::string& fid, const std::string& appId) {
    Outcome o;
    if (appId.empty()) {
        o.status = Status::BadRequest;
        o.error = "appId is required";
        return o;
    }
    std::lock_guard lock(mutex_);
    std::string id = IsValidInstallationId(fid) ? fid : NewInstallationId();
    Entry& entry = entries_[id];
    const std::string refresh = RandomToken(64);
    entry.refreshDigest = Sha256Hex(refresh);
    o = IssueLocked(id, entry);
    o.value["refreshToken"] = refresh;
    SaveLocked();
    return o;
}

Outcome InstallationRegistry::Generate(const std::string& fid, const std::string& refreshToken) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(fid);
    if (it == entries_.end() || refreshToken.empty() || it->second.refreshDigest != Sha256Hex(refreshToken)) {
        Outcome o;
        o.status = Status::Unauthenticated;
        o.error = "unknown installation or refresh token";
        return o;
    }
    return IssueLocked(fid, it->second);
}

bool InstallationRegistry::Verify(const std::string& fid, const std::string& token) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(fid);
    return it != entries_.end() && !token.empty() && it->second.tokenDigest == Sha256Hex(token) &&
           Now() < it->second.tokenExpires;
}

} // namespace mb::firebase::core
