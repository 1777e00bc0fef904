// Text layout over SDL_ttf. The shaper's script and direction are font state in SDL_ttf, and fonts
// are shared, so every measure and draw sets them first. Bidirectional lines are split into runs
// by FriBidi's embedding levels and the runs reordered by rule L2 (reverse from the highest level
// down to the lowest odd one); each run is then shaped alone in its own direction.
#include "platform/ui/TextLayout.h"

#include "platform/log/Log.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fribidi.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

namespace mb::ui {

namespace {

bool SameColor(Color a, Color b) { return render::ToRgba8(a) == render::ToRgba8(b); }

TTF_Font* PrepareFont(const FontAsset& asset, int pixelSize, int outline, const std::string& script,
                      TextDirection direction) {
    TTF_Font* font = FontRegistry::Instance().Get(asset, pixelSize, outline);
    if (!font) return nullptr;
    TTF_SetFontScriptName(font, script.size() == 4 ? script.c_str() : "Zzzz");
    TTF_SetFontDirection(font, direction == TextDirection::RightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    return font;
}

TTF_Font* Prepare(const TextLayoutRequest& r, int outline) {
    return PrepareFont(r.font, r.pixelSize, outline, r.script, r.direction);
}

std::map<std::pair<std::string, int>, std::vector<FontAsset>>& Fallbacks() {
    static std::map<std::pair<std::string, int>, std::vector<FontAsset>> fallbacks;
    return fallbacks;
}

const std::vector<FontAsset>* FallbacksFor(const FontAsset& font) {
    auto it = Fallbacks().find({font.path, font.faceIndex});
    return it == Fallbacks().end() || it->second.empty() ? nullptr : &it->second;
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

template <class MeasureFn>
void WrapParagraph(const MeasureFn& measure, const std::string& text, float width, std::vector<std::string>& out,
                   bool& brokeInsideWord) {
    size_t start = 0;
    while (start < text.size()) {
        // Skip the spaces a break left at the start of a line.
        while (start < text.size() && text[start] == ' ' && !out.empty()) ++start;
        if (start >= text.size()) break;
        if (measure(text.substr(start)) <= width) {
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
                    if (measure(TrimRight(text.substr(start, next - start))) > width) break;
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
        if (lastSpace == std::string::npos && end < text.size()) brokeInsideWord = true;
        out.push_back(TrimRight(text.substr(start, end - start)));
        start = end;
    }
}

render::RgbaImage ToImage(SDL_Surface* surface) {
    render::RgbaImage image = render::RgbaImage::FromSurface(surface);
    SDL_FreeSurface(surface);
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

void SetFallbackFont(const FontAsset& font, const FontAsset& fallback) { SetFallbackFonts(font, {fallback}); }

void SetFallbackFonts(const FontAsset& font, const std::vector<FontAsset>& fallbacks) {
    Fallbacks()[{font.path, font.faceIndex}] = fallbacks;
}

std::vector<TextRun> LayoutRuns(const TextLayoutRequest& request, const std::string& line) {
    std::vector<FriBidiChar> cps;
    std::vector<size_t> offsets;
    for (size_t i = 0; i < line.size();) {
        uint32_t cp;
        offsets.push_back(i);
        i += Decode(line, i, cp);
        cps.push_back(cp);
    }
    offsets.push_back(line.size());
    const auto n = static_cast<FriBidiStrIndex>(cps.size());
    const bool rtlBase = request.direction == TextDirection::RightToLeft;
    if (n == 0) return {{line, request.direction, false, request.font}};

    std::vector<FriBidiCharType> types(cps.size());
    fribidi_get_bidi_types(cps.data(), n, types.data());
    bool anyRtl = false;
    for (FriBidiCharType t : types) anyRtl |= FRIBIDI_IS_LETTER(t) && FRIBIDI_IS_RTL(t);

    // Characters the font lacks go to the first fallback that has them (1 and up; 0 is the font
    // itself, also for what no font has); a space after such a character stays with it, so a
    // Latin phrase is one run.
    std::vector<int> useFallback(cps.size(), 0);
    bool anyFallback = false;
    const std::vector<FontAsset>* fallbacks = FallbacksFor(request.font);
    TTF_Font* primary = FontRegistry::Instance().Get(request.font, request.pixelSize, 0);
    if (primary && fallbacks) {
        // A fallback opens only when a character needs it: a face costs memory once open, a
        // CJK one several MiB.
        std::vector<TTF_Font*> others(fallbacks->size(), nullptr);
        std::vector<bool> opened(fallbacks->size(), false);
        auto has = [&](int which, uint32_t cp) {
            if (which == 0) return TTF_GlyphIsProvided32(primary, cp) != 0;
            const auto k = static_cast<size_t>(which - 1);
            if (!opened[k]) {
                opened[k] = true;
                others[k] = FontRegistry::Instance().Get((*fallbacks)[k], request.pixelSize, 0);
            }
            return others[k] && TTF_GlyphIsProvided32(others[k], cp) != 0;
        };
        for (size_t i = 0; i < cps.size(); ++i) {
            if (cps[i] == ' ' && i > 0 && useFallback[i - 1] > 0 && has(useFallback[i - 1], cps[i])) {
                useFallback[i] = useFallback[i - 1];
            } else if (!has(0, cps[i])) {
                for (int k = 1; k <= static_cast<int>(others.size()); ++k)
                    if (has(k, cps[i])) {
                        useFallback[i] = k;
                        break;
                    }
            }
            anyFallback |= useFallback[i] > 0;
        }
    }
    if (!anyRtl && !rtlBase && !anyFallback) return {{line, TextDirection::LeftToRight, false, request.font}};

    std::vector<FriBidiLevel> levels(cps.size(), 0);
    if (anyRtl || rtlBase) {
        std::vector<FriBidiBracketType> brackets(cps.size());
        fribidi_get_bracket_types(cps.data(), n, types.data(), brackets.data());
        FriBidiParType base = rtlBase ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
        if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()) == 0)
            return {{line, request.direction, false, request.font}};
    }

    struct LevelRun {
        TextRun run;
        FriBidiLevel level;
    };
    std::vector<LevelRun> runs;
    size_t start = 0;
    for (size_t i = 1; i <= cps.size(); ++i) {
        if (i < cps.size() && levels[i] == levels[start] && useFallback[i] == useFallback[start]) continue;
        TextRun run;
        run.text = line.substr(offsets[start], offsets[i] - offsets[start]);
        run.direction = levels[start] % 2 ? TextDirection::RightToLeft : TextDirection::LeftToRight;
        run.fallback = useFallback[start] > 0;
        run.font = run.fallback ? (*fallbacks)[static_cast<size_t>(useFallback[start] - 1)] : request.font;
        runs.push_back({std::move(run), levels[start]});
        start = i;
    }
    int highest = 0, lowestOdd = 127;
    for (const LevelRun& r : runs) {
        highest = std::max(highest, static_cast<int>(r.level));
        if (r.level % 2) lowestOdd = std::min(lowestOdd, static_cast<int>(r.level));
    }
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        for (size_t i = 0; i < runs.size();) {
            if (runs[i].level < level) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < runs.size() && runs[j].level >= level) ++j;
            std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i), runs.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
    std::vector<TextRun> visual;
    for (LevelRun& r : runs) visual.push_back(std::move(r.run));
    return visual;
}

// The width of one line as drawn: one shaped run, or the sum of its runs in their fonts.
int MeasureLine(const TextLayoutRequest& r, const std::string& line) {
    if (line.empty()) return 0;
    std::vector<TextRun> runs = LayoutRuns(r, line);
    if (runs.size() == 1 && !runs[0].fallback && runs[0].direction == r.direction) {
        TTF_Font* font = Prepare(r, 0);
        return font ? Measure(font, line) : 0;
    }
    const bool rtlBase = r.direction == TextDirection::RightToLeft;
    int width = 0;
    for (const TextRun& run : runs) {
        const std::string script = run.direction == r.direction ? r.script : rtlBase ? "Latn" : "Arab";
        if (TTF_Font* font = PrepareFont(run.font, r.pixelSize, 0, script, run.direction)) width += Measure(font, run.text);
    }
    return width;
}

std::vector<std::string> WrapText(const TextLayoutRequest& request, bool* brokeInsideWord) {
    std::vector<std::string> lines;
    bool inside = false;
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
            WrapParagraph([&](const std::string& part) { return MeasureLine(request, part); }, paragraph, request.wrapWidth,
                          wrapped, inside);
            if (wrapped.empty()) wrapped.push_back("");
            lines.insert(lines.end(), wrapped.begin(), wrapped.end());
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    if (brokeInsideWord) *brokeInsideWord = inside;
    return lines;
}

// Draws runs side by side on one baseline: each run in its direction, with the font's fallback
// where marked, the outline images offset as the single-run path offsets them.
void DrawRuns(const TextLayoutRequest& r, const std::vector<TextRun>& runs, int outline, render::RgbaImage& face,
              render::RgbaImage& rim) {
    struct Piece {
        render::RgbaImage face, rim;
        int ascent = 0;
    };
    const bool rtlBase = r.direction == TextDirection::RightToLeft;
    std::vector<Piece> pieces;
    int width = 0, ascent = 0;
    for (const TextRun& run : runs) {
        const FontAsset& asset = run.font;
        // A run against the line's direction is the other script family: Latin in an Arabic
        // line, Arabic in a left-to-right one.
        const std::string script = run.direction == r.direction ? r.script : rtlBase ? "Latn" : "Arab";
        Piece piece;
        TTF_Font* font = PrepareFont(asset, r.pixelSize, 0, script, run.direction);
        if (!font) continue;
        piece.ascent = TTF_FontAscent(font);
        piece.face = ToImage(TTF_RenderUTF8_Blended(font, run.text.c_str(), ToSdl(r.faceColor)));
        if (piece.face.empty()) log::Warning(std::string("text run not drawn: ") + TTF_GetError());
        if (outline > 0) {
            if (TTF_Font* edge = PrepareFont(asset, r.pixelSize, outline, script, run.direction))
                piece.rim = ToImage(TTF_RenderUTF8_Blended(edge, run.text.c_str(), ToSdl(r.outlineColor)));
        }
        width += piece.face.width();
        ascent = std::max(ascent, piece.ascent);
        pieces.push_back(std::move(piece));
    }
    int height = 0;
    for (const Piece& p : pieces) height = std::max(height, ascent - p.ascent + std::max(p.face.height(), p.rim.height() - 2 * outline));
    if (width <= 0 || height <= 0) return;
    face = render::RgbaImage(width, height);
    if (outline > 0) rim = render::RgbaImage(width + 2 * outline, height + 2 * outline);
    int x = 0;
    for (const Piece& p : pieces) {
        const int y = ascent - p.ascent;
        face.Draw(p.face, x, y);
        if (!p.rim.empty()) rim.Draw(p.rim, x, y);
        x += p.face.width();
    }
}

render::RgbaImage RasterizeText(const TextLayoutRequest& request, TextLayoutInfo* info) {
    if (info) *info = {};
    TTF_Font* face = Prepare(request, 0);
    if (!face || request.text.empty()) return {};
    bool brokeInsideWord = false;
    std::vector<std::string> lines = WrapText(request, &brokeInsideWord);
    if (info) *info = {static_cast<int>(lines.size()), brokeInsideWord};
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
        std::vector<TextRun> runs = text.empty() ? std::vector<TextRun>{} : LayoutRuns(request, text);
        if (runs.size() == 1 && !runs[0].fallback && runs[0].direction == request.direction) {
            // One run in the request's own direction: drawn whole (runs of other lines reset the state).
            face = Prepare(request, 0);
            if (outline > 0) rim = Prepare(request, outline);
            line.face = ToImage(TTF_RenderUTF8_Blended(face, text.c_str(), ToSdl(request.faceColor)));
            if (line.face.empty()) log::Warning(std::string("text line not drawn: ") + TTF_GetError());
            if (rim) line.rim = ToImage(TTF_RenderUTF8_Blended(rim, text.c_str(), ToSdl(request.outlineColor)));
        } else if (!runs.empty()) {
            DrawRuns(request, runs, outline, line.face, line.rim);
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
