// Text layout and rasterizing with SDL_ttf (HarfBuzz shaping): line breaks, wrapping inside a
// width, alignment, line spacing and an optional outline, into one RGBA image.
#pragma once

#include "platform/engine/Math.h"
#include "platform/render/RgbaImage.h"
#include "platform/ui/Font.h"

#include <string>
#include <vector>

namespace mb::ui {

enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };
enum class TextDirection { LeftToRight, RightToLeft };

struct TextLayoutRequest {
    std::string text;
    FontAsset font;
    int pixelSize = 0;
    int outline = 0;          // pixels
    Color faceColor = Color::White();
    Color outlineColor = Color::Black();
    float wrapWidth = 0;      // pixels; 0 or less: no wrapping
    TextAlign align = TextAlign::Left;
    float lineSpacing = 1;    // times the font's line height
    std::string script;       // ISO 15924, e.g. "Latn", "Arab", "Thai"; empty lets the shaper guess
    TextDirection direction = TextDirection::LeftToRight;

    bool operator==(const TextLayoutRequest&) const;
};

/// Splits `text` into lines no wider than `wrapWidth` (pixels) in that font at that size: at
/// spaces where one fits, else between characters (never before a combining mark). Line breaks in
/// the text always break. Uses the request's font, size, script and direction.
std::vector<std::string> WrapText(const TextLayoutRequest& request);
/// The text drawn into a tight image; empty when nothing can be drawn (no font, blank text).
render::RgbaImage RasterizeText(const TextLayoutRequest& request);

} // namespace mb::ui
