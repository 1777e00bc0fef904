// A text element: UTF-8 text in a font asset at a size, coloured, aligned and wrapped in its
// rect, with an outline from its text material. The text is shaped (script and direction per
// text, so Arabic joins and Thai marks stack) and drawn into a cached texture that is rebuilt only
// when what it shows changes: text, font, size, colour, outline, wrap width, alignment, spacing,
// script or direction. The colour's alpha fades the cached texture without a rebuild. With best fit
// the size steps down until the text fits its rect (a translation longer than the English one).
#pragma once

#include "platform/render/Texture.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/TextLayout.h"

#include <memory>
#include <string>

namespace mb::ui {

/// `text` with every two-character sequence backslash, n turned into a line break. The text
/// tables write line breaks that way, and no text of the game shows the two characters.
std::string WithLineBreaks(const std::string& text);

class Text : public Graphic {
public:
    Text();

    std::string text;
    /// The font asset; the text binder reads its name. Not owned.
    const FontAsset* font = nullptr;
    /// The look; the text binder reads its name. Not owned; nullptr draws no outline.
    const TextMaterial* fontMaterial = nullptr;
    /// Size in canvas units (scaled to pixels by the canvas).
    float fontSize = 36;
    TextAlign alignment = TextAlign::Center;
    TextVerticalAlign verticalAlignment = TextVerticalAlign::Middle;
    /// Times the font's line height.
    float lineSpacing = 1;
    /// Wraps at the rect's width; off, only line breaks in the text break lines.
    bool wrapping = true;
    /// ISO 15924 script for the shaper ("Latn", "Arab", "Thai", "Hang", "Hani", ...); empty guesses.
    std::string script;
    TextDirection direction = TextDirection::LeftToRight;
    /// Draws `text` exactly as it is: a backslash-n stays two characters. Set on texts that show
    /// what players typed (nicknames), never table rows.
    bool plainText = false;
    /// Draws smaller than `fontSize` where needed so the text fits its rect: no wider, no taller
    /// when it takes more than one line, no word of a script with spaces broken; never below
    /// `bestFitMinSize` (canvas units), where it may still overflow.
    bool bestFit = false;
    float bestFitMinSize = 18;
    /// A rim of its own, drawn when the material draws none (the material's rim belongs to the
    /// language's look, which the text binder swaps): keeps a label readable over a busy or
    /// changing background. Width in canvas units; 0 draws none.
    Color haloColor = Color::White();
    float haloWidth = 0;

    /// The text as drawn: `text` with backslash-n as line breaks, however it was set, unless plain.
    std::string shownText() const { return plainText ? text : WithLineBreaks(text); }

    void Draw(render::Renderer& renderer, const UiNode& node) override;

    /// How many times the cached texture was built.
    int rebuildCount() const { return rebuilds_; }
    /// The cached texture's pixels as last built (empty before the first draw).
    const render::RgbaImage* cachedImage() const;
    /// What the cache was last built from (its text is the shown text); for checks of the layout.
    const TextLayoutRequest& builtRequest() const { return built_; }
    /// Builds the cache for a rect of `rectWidth` pixels at `pixelsPerUnit` without drawing; a
    /// best fit then has only the width to fit.
    void Rebuild(float rectWidth, float pixelsPerUnit) { Rebuild(rectWidth, 0, pixelsPerUnit); }
    /// The same for a rect of `rectWidth` by `rectHeight` pixels (0 or less: any height).
    void Rebuild(float rectWidth, float rectHeight, float pixelsPerUnit);

private:
    TextLayoutRequest RequestFor(float rectWidth, float pixelsPerUnit) const;
    bool Fits(const render::RgbaImage& image, const TextLayoutInfo& info, float rectWidth, float rectHeight) const;

    TextLayoutRequest built_;
    // What the cache was asked for: the request at the full size, the rect's height and the fit.
    TextLayoutRequest asked_;
    float askedHeight_ = 0;
    bool askedFit_ = false;
    bool hasBuilt_ = false;
    std::shared_ptr<render::Texture> texture_;
    int rebuilds_ = 0;
};

} // namespace mb::ui
