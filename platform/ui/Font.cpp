// The font registry over SDL_ttf.
#include "platform/ui/Font.h"

#include "platform/log/Log.h"

#include <SDL_ttf.h>

namespace mb::ui {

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
    TTF_Font* opened = TTF_OpenFontIndex(font.path.c_str(), pixelSize, font.faceIndex);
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
}

} // namespace mb::ui
