// Text layout over SDL_ttf. The shaper's script and direction are font state in SDL_ttf, and fonts
// are shared, so every measure and draw sets them first.
#include "platform/ui/TextLayout.h"

#include "platform/log/Log.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mb::ui {

namespace {

bool SameColor(Color a, Color b) { return render::ToRgba8(a) == render::ToRgba8(b); }

TTF_Font* Prepare(const TextLayoutRequest& r, int outline) {
    TTF_Font* font = FontRegistry::Instance().Get(r.font, r.pixelSize, outline);
    if (!font) return nullptr;
    TTF_SetFontScriptName(font, r.script.size() == 4 ? r.script.c_str() : "Zzzz");
    TTF_SetFontDirection(font, r.direction == TextDirection::RightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    return font;
}

int Measure(TTF_Font* font, const std::string& text) {
    if (text.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Decodes the code point starting at byte i and returns its length in bytes.
int Decode(const std::string& s, size_t i, uint32_t& cp) {
    auto c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + len > s.size()) len = 1;
    cp = len == 1 ? c : c & (0x7F >> len);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return len;
}

bool IsCombining(uint32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x064B && cp <= 0x065F) || cp == 0x0670 || cp == 0x0E31 ||
           (cp >= 0x0E33 && cp <= 0x0E3A) || (cp >= 0x0E47 && cp <= 0x0E4E) || (cp >= 0x3099 && cp <= 0x309A) ||
           cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F);
}

// Closing punctuation that should not start a line.
bool IsNoBreakBefore(uint32_t cp) {
    return cp == 0x3001 || cp == 0x3002 || cp == 0xFF0C || cp == 0xFF0E || cp == 0xFF01 || cp == 0xFF1F ||
           cp == 0x300D || cp == 0x300F || cp == 0xFF09 || cp == ',' || cp == '.' || cp == '!' || cp == '?';
}

std::string TrimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void WrapParagraph(TTF_Font* font, const std::string& text, float width, std::vector<std::string>& out) {
    size_t start = 0;
    while (start < text.size()) {
        // Skip the spaces a break left at the start of a line.
        while (start < text.size() && text[start] == ' ' && !out.empty()) ++start;
        if (start >= text.size()) break;
        if (Measure(font, text.substr(start)) <= width) {
            out.push_back(text.substr(start));
            return;
        }
        size_t lastSpace = std::string::npos, lastChar = std::string::npos, firstChar = std::string::npos;
        size_t i = start;
        while (i < text.size()) {
            uint32_t cp;
            int len = Decode(text, i, cp);
            size_t next = i + len;
            if (next < text.size()) {
                uint32_t following;
                Decode(text, next, following);
                bool candidate = !IsCombining(following) && !IsNoBreakBefore(following);
                if (candidate) {
                    if (firstChar == std::string::npos) firstChar = next;
                    if (Measure(font, TrimRight(text.substr(start, next - start))) > width) break;
                    if (cp == ' ' || following == ' ') lastSpace = next;
                    lastChar = next;
                }
            }
            i = next;
        }
        size_t end = lastSpace != std::string::npos ? lastSpace
                     : lastChar != std::string::npos ? lastChar
                     : firstChar != std::string::npos ? firstChar
                                                      : text.size();
        out.push_back(TrimRight(text.substr(start, end - start)));
        start = end;
    }
}

render::RgbaImage ToImage(SDL_Surface* surface) {
    render::RgbaImage image;
    if (!surface) return image;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!rgba) return image;
    image = render::RgbaImage(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image.data() + static_cast<size_t>(y) * rgba->w * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

SDL_Color ToSdl(Color c) {
    render::Rgba8 p = render::ToRgba8(c);
    return {p.r, p.g, p.b, p.a};
}

} // namespace

bool TextLayoutRequest::operator==(const TextLayoutRequest& o) const {
    return text == o.text && font.path == o.font.path && font.faceIndex == o.font.faceIndex &&
           pixelSize == o.pixelSize && outline == o.outline && SameColor(faceColor, o.faceColor) &&
           SameColor(outlineColor, o.outlineColor) && wrapWidth == o.wrapWidth && align == o.align &&
           lineSpacing == o.lineSpacing && script == o.script && direction == o.direction;
}

std::vector<std::string> WrapText(const TextLayoutRequest& request) {
    std::vector<std::string> lines;
    TTF_Font* font = Prepare(request, 0);
    size_t start = 0;
    while (true) {
        size_t nl = request.text.find('\n', start);
        std::string paragraph = request.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
        if (!font || request.wrapWidth <= 0 || paragraph.empty()) {
            lines.push_back(paragraph);
        } else {
            std::vector<std::string> wrapped;
            WrapParagraph(font, paragraph, request.wrapWidth, wrapped);
            if (wrapped.empty()) wrapped.push_back("");
            lines.insert(lines.end(), wrapped.begin(), wrapped.end());
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

render::RgbaImage RasterizeText(const TextLayoutRequest& request) {
    TTF_Font* face = Prepare(request, 0);
    if (!face || request.text.empty()) return {};
    std::vector<std::string> lines = WrapText(request);
    const int outline = std::max(request.outline, 0);
    TTF_Font* rim = outline > 0 ? Prepare(request, outline) : nullptr;
    Prepare(request, 0);

    struct Line {
        render::RgbaImage face, rim;
    };
    std::vector<Line> drawn;
    int width = 0;
    for (const std::string& text : lines) {
        Line line;
        if (!text.empty()) {
            line.face = ToImage(TTF_RenderUTF8_Blended(face, text.c_str(), ToSdl(request.faceColor)));
            if (line.face.empty()) log::Warning(std::string("text line not drawn: ") + TTF_GetError());
            if (rim) line.rim = ToImage(TTF_RenderUTF8_Blended(rim, text.c_str(), ToSdl(request.outlineColor)));
        }
        width = std::max(width, std::max(line.face.width() + 2 * outline, line.rim.width()));
        drawn.push_back(std::move(line));
    }
    const float lineHeight = TTF_FontLineSkip(face) * std::max(request.lineSpacing, 0.0f);
    const int height = static_cast<int>(std::ceil(lineHeight * (lines.size() - 1))) + TTF_FontHeight(face) + 2 * outline;
    if (width <= 0 || height <= 0) return {};

    render::RgbaImage image(width, height);
    for (size_t i = 0; i < drawn.size(); ++i) {
        const Line& line = drawn[i];
        int lineWidth = std::max(line.face.width() + 2 * outline, line.rim.width());
        int x = request.align == TextAlign::Left     ? 0
                : request.align == TextAlign::Right  ? width - lineWidth
                                                     : (width - lineWidth) / 2;
        int y = static_cast<int>(std::lround(lineHeight * i));
        if (!line.rim.empty()) image.Draw(line.rim, x, y);
        if (!line.face.empty()) image.Draw(line.face, x + outline, y + outline);
    }
    return image;
}

} // namespace mb::ui
