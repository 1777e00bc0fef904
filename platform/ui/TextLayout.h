// Text layout and rasterizing with SDL_ttf (HarfBuzz shaping): line breaks, wrapping inside a
// width, alignment, line spacing and an optional outline, into one RGBA image. A line that is
// right to left, or holds right-to-left letters, is split into bidirectional runs (FriBidi), each
// shaped in its own direction and placed in visual order; characters its font lacks are drawn in
// the first of the font's fallbacks that has them, when fallbacks are set.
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
    /// Drawn with one of the request font's fallbacks (the request's own font lacks its characters).
    bool fallback = false;
    /// The font that draws it: the request's own or the fallback that has its characters.
    FontAsset font;
};

/// What a rasterized text came out as.
struct TextLayoutInfo {
    int lines = 0;
    /// Wrapping had to break a line between two letters of a word (no space in reach).
    bool brokeInsideWord = false;
};

/// The runs of one line (no line breaks) in visual order, left to right: a plain left-to-right
/// line is one run; otherwise split where the bidirectional level or the font changes.
std::vector<TextRun> LayoutRuns(const TextLayoutRequest& request, const std::string& line);
/// Makes `fallback` draw the characters that `font` (by file and face) lacks. Main thread, set up
/// before texts draw; cached text images are not rebuilt when it changes.
void SetFallbackFont(const FontAsset& font, const FontAsset& fallback);
/// The same with several fallbacks, tried in order for each character; an empty list clears them.
void SetFallbackFonts(const FontAsset& font, const std::vector<FontAsset>& fallbacks);

/// Splits `text` into lines no wider than `wrapWidth` (pixels) in that font at that size: at
/// spaces where one fits, else between characters (never before a combining mark). Line breaks in
/// the text always break. Uses the request's font with its fallbacks, size, script and direction.
/// `brokeInsideWord`, when given, is set when a line had to break inside a word.
std::vector<std::string> WrapText(const TextLayoutRequest& request, bool* brokeInsideWord = nullptr);
/// The text drawn into a tight image; empty when nothing can be drawn (no font, blank text).
/// `info`, when given, tells how the text was laid out.
render::RgbaImage RasterizeText(const TextLayoutRequest& request, TextLayoutInfo* info = nullptr);

} // namespace mb::ui
