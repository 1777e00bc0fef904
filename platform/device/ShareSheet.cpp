// Desktop and recording share sheets.
#include "platform/device/ShareSheet.h"

#include "platform/log/Log.h"

#include <SDL.h>

namespace mb::device {

void DesktopShareSheet::Share(const ShareRequest& request) {
    if (!request.message.empty() && SDL_SetClipboardText(request.message.c_str()) != 0) {
        log::Warning(std::string("share: the message could not go to the clipboard: ") + SDL_GetError());
    }
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::absolute(request.file, ec);
    if (ec || !std::filesystem::is_regular_file(file, ec)) {
        log::Error("share: no file to share at " + request.file.string());
        return;
    }
    // Our own file in the data folder, handed over as a file address (no shell is involved).
    const std::string address = "file://" + file.string();
    if (SDL_OpenURL(address.c_str()) != 0) {
        log::Warning(std::string("share: no viewer opened the picture: ") + SDL_GetError());
    }
}

void RecordingShareSheet::Share(const ShareRequest& request) {
    std::lock_guard lock(mutex_);
    calls_.push_back(request);
}

std::vector<ShareRequest> RecordingShareSheet::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

} // namespace mb::device
