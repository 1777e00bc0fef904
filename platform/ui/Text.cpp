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
    } else if (haloWidth > 0) {
        r.outline = std::max(1, static_cast<int>(std::lround(haloWidth * pixelsPerUnit)));
        r.outlineColor = haloColor;
    }
    // The rim is drawn around the lines, so they wrap inside the rect less the rim.
    r.wrapWidth = wrapping ? std::max(1.0f, std::floor(rectWidth) - 2 * r.outline) : 0;
    r.align = alignment;
    r.lineSpacing = lineSpacing;
    r.script = script;
    r.direction = direction;
    return r;
}

namespace {

// Scripts written without spaces between words break lines between characters anyway.
bool SpacesBetweenWords(const std::string& script) {
    return script != "Thai" && script != "Hani" && script != "Hira" && script != "Kana" && script != "Jpan" &&
           script != "Laoo" && script != "Khmr" && script != "Mymr";
}

} // namespace

bool Text::Fits(const render::RgbaImage& image, const TextLayoutInfo& info, float rectWidth, float rectHeight) const {
    if (rectWidth > 0 && image.width() > std::floor(rectWidth) + 0.5f) return false;
    // One line may reach past a tight rect's height by the font's ascent and descent: the designer
    // sized the rect for that line.
    if (rectHeight > 0 && info.lines > 1 && image.height() > std::floor(rectHeight) + 0.5f) return false;
    return !(info.brokeInsideWord && SpacesBetweenWords(script));
}

void Text::Rebuild(float rectWidth, float rectHeight, float pixelsPerUnit) {
    TextLayoutRequest want = RequestFor(rectWidth, pixelsPerUnit);
    if (hasBuilt_ && want == asked_ && askedFit_ == bestFit && (!bestFit || askedHeight_ == rectHeight)) return;
    asked_ = want;
    askedHeight_ = rectHeight;
    askedFit_ = bestFit;
    hasBuilt_ = true;
    ++rebuilds_;
    render::RgbaImage image;
    if (font) {
        TextLayoutInfo info;
        image = RasterizeText(want, &info);
        const int smallest = std::max(1, static_cast<int>(std::lround(bestFitMinSize * pixelsPerUnit)));
        if (bestFit && !image.empty() && want.pixelSize > smallest && !Fits(image, info, rectWidth, rectHeight)) {
            // The largest size that fits, found by halving; the smallest when none does.
            const int full = want.pixelSize;
            int lo = smallest, hi = full - 1;
            render::RgbaImage best;
            int bestSize = 0;
            while (lo <= hi) {
                const int mid = (lo + hi) / 2;
                want.pixelSize = mid;
                render::RgbaImage tried = RasterizeText(want, &info);
                if (Fits(tried, info, rectWidth, rectHeight)) {
                    best = std::move(tried);
                    bestSize = mid;
                    lo = mid + 1;
                } else {
                    hi = mid - 1;
                }
            }
            if (bestSize == 0) {
                want.pixelSize = smallest;
                best = RasterizeText(want);
                bestSize = smallest;
            }
            want.pixelSize = bestSize;
            image = std::move(best);
        }
    }
    built_ = want;
    if (!texture_)
        texture_ = std::make_shared<render::Texture>(std::move(image), "text");
    else
        texture_->Replace(std::move(image));
}

const render::RgbaImage* Text::cachedImage() const { return texture_ ? &texture_->image() : nullptr; }

void Text::Draw(render::Renderer& renderer, const UiNode& node) {
    const Rect& rect = node.screenRect;
    Rebuild(rect.w, rect.h, std::fabs(node.frame.scale.y));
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
