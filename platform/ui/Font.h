// Fonts and text materials. A font asset names a TTF/TTC file and a face in it; a text material
// names a look (face colour, outline). Texts hold pointers to both, and the game's text binder
// reads their names: bold fonts have "_b" in their names, materials "Brown", "DarkRed" or "Green".
// The registry maps each file once and opens it once per pixel size and outline width. Main
// thread only.
#pragma once

#include "platform/engine/Math.h"

#include <map>
#include <string>
#include <tuple>

struct _TTF_Font;

namespace mb::ui {

struct FontAsset {
    std::string name;
    std::string path;
    /// The face inside a collection (.ttc); 0 for a plain font file.
    int faceIndex = 0;
};

struct TextMaterial {
    std::string name;
    Color faceColor = Color::White();
    Color outlineColor = Color::Black();
    /// Outline thickness in canvas units; 0 draws none.
    float outlineWidth = 0;
};

struct MappedFont;

class FontRegistry {
public:
    /// The one registry.
    static FontRegistry& Instance();

    /// The font at that pixel size and outline (pixels), opened on first use; nullptr (logged
    /// once) when the file cannot be opened.
    _TTF_Font* Get(const FontAsset& font, int pixelSize, int outline = 0);
    /// How many font instances are open.
    int openCount() const;
    /// Closes every font (before the text library shuts down).
    void Clear();

    ~FontRegistry();

private:
    FontRegistry() = default;
    /// The file's bytes, mapped once for all its sizes; nullptr when it cannot be mapped.
    const MappedFont* Mapped(const std::string& path);

    std::map<std::tuple<std::string, int, int, int>, _TTF_Font*> fonts_;
    std::map<std::string, MappedFont*> files_;
};

} // namespace mb::ui
