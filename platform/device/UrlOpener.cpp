// Link opening. The scheme check is the same for the desktop and the recorder, so a test
// sees exactly which addresses the desktop would have refused.
#include "platform/device/UrlOpener.h"

#include "platform/log/Log.h"

#include <SDL.h>

#include <cctype>

namespace mb::device {
namespace {

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    for (std::size_t i = 0; prefix[i]; ++i) {
        if (i >= text.size()) return false;
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

bool CheckUrl(const std::string& url) {
    if (IsOpenableUrl(url)) return true;
    // The address itself is not logged: links may carry an invitation code.
    mb::log::Error("open url: refused an address that is not an http or https link");
    return false;
}

} // namespace

bool IsOpenableUrl(const std::string& url) {
    std::size_t schemeLength = 0;
    if (StartsWithNoCase(url, "https://")) schemeLength = 8;
    else if (StartsWithNoCase(url, "http://")) schemeLength = 7;
    else return false;
    if (url.size() == schemeLength) return false;
    for (char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) return false;
    }
    return true;
}

bool DesktopUrlOpener::Open(const std::string& url) {
    if (!CheckUrl(url)) return false;
    if (SDL_OpenURL(url.c_str()) != 0) {
        mb::log::Error(std::string("open url: the desktop could not open the link: ") + SDL_GetError());
        return false;
    }
    return true;
}

bool RecordingUrlOpener::Open(const std::string& url) {
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(url);
    }
    return CheckUrl(url);
}

std::vector<std::string> RecordingUrlOpener::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

} // namespace mb::device
