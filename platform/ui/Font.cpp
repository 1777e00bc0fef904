// The font registry over SDL_ttf.
#include "platform/ui/Font.h"

#include "platform/log/Log.h"

#include <SDL_ttf.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mb::ui {

// Opened from the file, every glyph's outline costs a seek and a read of it; mapped, a glyph is
// a copy from memory, and the pages read are shared by every size and by the system's cache.
struct MappedFont {
    void* data = nullptr;
    size_t size = 0;
};

const MappedFont* FontRegistry::Mapped(const std::string& path) {
    if (auto it = files_.find(path); it != files_.end()) return it->second;
    MappedFont* mapped = nullptr;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
        static_cast<unsigned long long>(info.st_size) <= static_cast<unsigned long long>(INT32_MAX)) {
        void* data = ::mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (data != MAP_FAILED) mapped = new MappedFont{data, static_cast<size_t>(info.st_size)};
    }
    if (fd >= 0) ::close(fd);
    files_[path] = mapped;   // a file that cannot be mapped is opened the plain way, which logs why
    return mapped;
}

FontRegistry& FontRegistry::Instance() {
    static FontRegistry registry;
    return registry;
}

FontRegistry::~FontRegistry() { Clear(); }

TTF_Font* FontRegistry::Get(const FontAsset& font, int pixelSize, int outline) {
    if (pixelSize <= 0) return nullptr;
    auto key = std::make_tuple(font.path, font.faceIndex, pixelSize, outline);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        log::Error(std::string("text library not started: ") + TTF_GetError());
        return nullptr;
    }
    // A failed open is remembered as nullptr so that it is logged once, not every frame.
    const MappedFont* mapped = Mapped(font.path);
    SDL_RWops* bytes = mapped ? SDL_RWFromConstMem(mapped->data, static_cast<int>(mapped->size)) : nullptr;
    TTF_Font* opened = bytes ? TTF_OpenFontIndexRW(bytes, 1, pixelSize, font.faceIndex)
                             : TTF_OpenFontIndex(font.path.c_str(), pixelSize, font.faceIndex);
    if (!opened) {
        log::Error("font not opened: " + font.name + " (" + font.path + "): " + TTF_GetError());
    } else {
        TTF_SetFontHinting(opened, TTF_HINTING_LIGHT);
        if (outline > 0) TTF_SetFontOutline(opened, outline);
    }
    fonts_[key] = opened;
    return opened;
}

int FontRegistry::openCount() const {
    int n = 0;
    for (auto& [key, font] : fonts_)
        if (font) ++n;
    return n;
}

void FontRegistry::Clear() {
    if (TTF_WasInit())
        for (auto& [key, font] : fonts_)
            if (font) TTF_CloseFont(font);
    fonts_.clear();
    // Only once no font reads them any more.
    for (auto& [path, mapped] : files_) {
        if (mapped) ::munmap(mapped->data, mapped->size);
        delete mapped;
    }
    files_.clear();
}

} // namespace mb::ui
