// Data folder creation. Each missing part is made with mkdir(0700) rather than
// std::filesystem::create_directories, which would leave it readable by everyone.
#include "platform/device/DataFolder.h"

#include "platform/log/Log.h"

#include <SDL.h>

#include <cerrno>
#include <system_error>
#include <string>
#include <sys/stat.h>

namespace mb::device {
namespace {

bool MakeFolder(const std::filesystem::path& folder) {
    std::filesystem::path partial;
    for (const auto& part : folder) {
        partial /= part;
        if (part.empty() || part == "/") continue;
        if (::mkdir(partial.c_str(), 0700) == 0 || errno == EEXIST) continue;
        // Some file systems answer EACCES or EROFS for a folder that is already there.
        const int mkdirError = errno;
        std::error_code error;
        if (!std::filesystem::is_directory(partial, error)) {
            mb::log::Error("data folder: cannot create " + partial.string() + ": " + std::generic_category().message(mkdirError));
            return false;
        }
    }
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        mb::log::Error("data folder: " + folder.string() + " is not a folder");
        return false;
    }
    return true;
}

} // namespace

std::optional<std::filesystem::path> OpenDataFolder(const std::filesystem::path& folder) {
    std::filesystem::path chosen = folder;
    if (chosen.empty()) {
        char* prefPath = SDL_GetPrefPath("mergebox", "mergebox");
        if (!prefPath) {
            mb::log::Error(std::string("data folder: SDL gives no per-user folder: ") + SDL_GetError());
            return std::nullopt;
        }
        chosen = prefPath;
        SDL_free(prefPath);
    }
    // SDL's answer ends in a slash; keep the folder's own name as the last part.
    if (!chosen.has_filename() && chosen.has_parent_path()) chosen = chosen.parent_path();
    if (!MakeFolder(chosen)) return std::nullopt;
    return chosen;
}

} // namespace mb::device
