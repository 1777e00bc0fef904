// Text drawing through the layout cache.
#include "platform/ui/Text.h"

#include "platform/render/Renderer.h"

#include <cmath>

namespace mb::ui {

// Built anew rather than replaced in place: GCC 12 at -O2 warns falsely on in-place replace.
std::string WithLineBreaks(const std::string& text) {
    if (text.find("\\n") == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

Text::Text() { raycastTarget = false; }

TextLayoutRequest Text::RequestFor(float rectWidth, float pixelsPerUnit) const {
    TextLayoutRequest r;
    // Every text goes through here on its way to the screen, however a caller set it.
    r.text = shownText();
    if (font) r.font = *font;
    r.pixelSize = static_cast<int>(std::lround(fontSize * pixelsPerUnit));
    Color face = fontMaterial ? fontMaterial->faceColor : Color::White();
    // Alpha is applied when drawing, so fades do not rebuild.
    r.faceColor = {color.r * stateTint.r * face.r, color.g * stateTint.g * face.g, color.b * stateTint.b * face.b, face.a};
    if (fontMaterial && fontMaterial->outlineWidth > 0) {
        r.outline = std::max(1, static_cast<int>(std::lround(fontMaterial->outlineWidth * pixelsPerUnit)));
        r.outlineColor = fontMaterial->outlineColor;
    }
    r.wrapWidth = wrapping ? std::floor(rectWidth) : 0;
    r.align = alignment;
    r.lineSpacing = lineSpacing;
    r.script = script;
    r.direction = direction;
    return r;
}

void Text::Rebuild(float rectWidth, float pixelsPerUnit) {
    TextLayoutRequest want = RequestFor(rectWidth, pixelsPerUnit);
    if (hasBuilt_ && want == built_) return;
    built_ = want;
    hasBuilt_ = true;
    ++rebuilds_;
    render::RgbaImage image = font ? RasterizeText(want) : render::RgbaImage{};
    if (!texture_)
        texture_ = std::make_shared<render::Texture>(std::move(image), "text");
    else
        texture_->Replace(std::move(image));
}

const render::RgbaImage* Text::cachedImage() const { return texture_ ? &texture_->image() : nullptr; }

void Text::Draw(render::Renderer& renderer, const UiNode& node) {
    const Rect& rect = node.screenRect;
    Rebuild(rect.w, std::fabs(node.frame.scale.y));
    if (!texture_ || texture_->image().empty()) return;
    float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
    float x = alignment == TextAlign::Left    ? rect.x
              : alignment == TextAlign::Right ? rect.x + rect.w - w
                                              : rect.x + (rect.w - w) / 2;
    float y = verticalAlignment == TextVerticalAlign::Top      ? rect.y
              : verticalAlignment == TextVerticalAlign::Bottom ? rect.y + rect.h - h
                                                               : rect.y + (rect.h - h) / 2;
    Color tint{1, 1, 1, color.a * stateTint.a};
    renderer.DrawTexture(*texture_, {std::round(x), std::round(y), w, h}, tint);
}

} // namespace mb::ui
