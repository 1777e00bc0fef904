// App installations: the id every install of the game is known by and the short-lived token that
// proves it, as the remote-configuration fetch expects them. The registry is the serving side
// (loopback server and local backend); it keeps only digests of the tokens it hands out.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "platform/firebase/core/LocalCore.h"

namespace mb::firebase::core {

/// A new installation id: 22 base64url characters from the secure random source, first 4 bits 0111.
std::string NewInstallationId();
/// True when `fid` has that shape.
bool IsValidInstallationId(const std::string& fid);

class InstallationRegistry {
public:
    /// `file` keeps the registry across restarts ("" = memory only).
    InstallationRegistry(std::string file, int64_t tokenLifetimeSeconds);

    /// Registers `fid` (a fresh id when it is not well-formed); value {"fid","refreshToken","token","expiresIn"}.
    Outcome Create(const std::string& fid, const std::string& appId);
    /// A new auth token for a known installation; value {"token","expiresIn"}; Unauthenticated when unknown.
    Outcome Generate(const std::string& fid, const std::string& refreshToken);
    /// True when `token` is the live auth token of `fid`.
    bool Verify(const std::string& fid, const std::string& token);

private:
    struct Entry {
        std::string refreshDigest, tokenDigest;
        int64_t tokenExpires = 0;
    };
    Outcome IssueLocked(const std::string& fid, Entry& entry);
    void SaveLocked();

    std::string file_;
    int64_t lifetime_;
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

} // namespace mb::firebase::core
