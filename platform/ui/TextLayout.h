// Text layout and rasterizing with SDL_ttf (HarfBuzz shaping): line breaks, wrapping inside a
// width, alignment, line spacing and an optional outline, into one RGBA image. A line that is
// right to left, or holds right-to-left letters, is split into bidirectional runs (FriBidi), each
// shaped in its own direction and placed in visual order; characters its font lacks are drawn in
// the font's fallback, when one is set.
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

/// One stretch of a line shaped in one direction with one font.
struct TextRun {
    std::string text;
    TextDirection direction = TextDirection::LeftToRight;
    /// Drawn with the request font's fallback (the request's own font lacks its characters).
    bool fallback = false;
};

/// The runs of one line (no line breaks) in visual order, left to right: a plain left-to-right
/// line is one run; otherwise split where the bidirectional level or the font changes.
std::vector<TextRun> LayoutRuns(const TextLayoutRequest& request, const std::string& line);
/// Makes `fallback` draw the characters that `font` (by file and face) lacks. Main thread, set up
/// before texts draw; cached text images are not rebuilt when it changes.
void SetFallbackFont(const FontAsset& font, const FontAsset& fallback);

/// Splits `text` into lines no wider than `wrapWidth` (pixels) in that font at that size: at
/// spaces where one fits, else between characters (never before a combining mark). Line breaks in
/// the text always break. Uses the request's font, size, script and direction.
std::vector<std::string> WrapText(const TextLayoutRequest& request);
/// The text drawn into a tight image; empty when nothing can be drawn (no font, blank text).
render::RgbaImage RasterizeText(const TextLayoutRequest& request);

} // namespace mb::ui
