// art_preview OUT.png [FONT.ttf]: renders every sprite of the art book into one contact sheet,
// each with its name under it, on a checkerboard so transparent parts show. A tool for looking at
// the art; the game never runs it.
#include "scenes/art/Art.h"
#include "platform/render/Painter.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using mb::render::RgbaImage;
using mb::render::Rgba8;

struct Entry {
    std::string label;
    mb::art::SpritePtr sprite;
};

struct Section {
    std::string title;
    int cell;    // largest side of a picture in the section, pixels
    int columns;
    std::vector<Entry> entries;
};

// An area-averaged resize (premultiplied), good enough for looking at.
RgbaImage Fit(const RgbaImage& src, int maxSide) {
    float k = std::min(1.0f, static_cast<float>(maxSide) / std::max(src.width(), src.height()));
    int w = std::max(1, static_cast<int>(src.width() * k)), h = std::max(1, static_cast<int>(src.height() * k));
    if (w == src.width() && h == src.height()) return src;
    RgbaImage out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int x0 = x * src.width() / w, x1 = std::max(x0 + 1, (x + 1) * src.width() / w);
            int y0 = y * src.height() / h, y1 = std::max(y0 + 1, (y + 1) * src.height() / h);
            float r = 0, g = 0, b = 0, a = 0, n = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    Rgba8 p = src.At(sx, sy);
                    float pa = p.a / 255.0f;
                    r += p.r * pa, g += p.g * pa, b += p.b * pa, a += pa, n += 1;
                }
            if (a > 0)
                out.Set(x, y, {static_cast<uint8_t>(r / a), static_cast<uint8_t>(g / a), static_cast<uint8_t>(b / a),
                               static_cast<uint8_t>(255 * a / n)});
        }
    return out;
}

RgbaImage Label(TTF_Font* font, const std::string& text, SDL_Color color) {
    if (!font) return {};
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), color);
    if (!surface) return {};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(surface);
    if (!rgba) return {};
    RgbaImage image(rgba->w, rgba->h);
    for (int y = 0; y < rgba->h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x)
            image.Set(x, y, {row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]});
    }
    SDL_FreeSurface(rgba);
    return image;
}

std::vector<Section> Sections(const mb::art::ArtBook& art) {
    using namespace mb::art;
    std::vector<Section> out;
    const char* skins[] = {"default", "cat"};
    const char* faces[] = {"default", "shocked"};
    for (int skin = 0; skin < kSkinCount; ++skin) {
        Section s{std::string("pieces, ") + skins[skin] + " skin (top: default face, bottom: shocked)", 128, kLevelCount, {}};
        for (int face = 0; face < kFaceCount; ++face)
            for (int level = 0; level < kLevelCount; ++level)
                s.entries.push_back({std::to_string(level) + " " + faces[face], art.pieces[skin][level][face]});
        out.push_back(s);
    }
    out.push_back({"backgrounds, box and floor", 260, 7,
                   {{"bg", art.bg}, {"bgSunset", art.bgSunset}, {"bgCat", art.bgCat}, {"box", art.box},
                    {"boxSunset", art.boxSunset}, {"boxFrame", art.boxFrame}, {"boxFrameSunset", art.boxFrameSunset}}});
    out.push_back({"lines, floors, effects", 260, 6,
                   {{"floor", art.floor}, {"floorCat", art.floorCat}, {"dangerLine", art.dangerLine},
                    {"guideLine", art.guideLine}, {"mergeSpark", art.mergeSpark}, {"mergeDot", art.mergeDot}}});
    const ButtonSprites& b = art.buttons;
    out.push_back({"buttons and panels", 128, 8,
                   {{"start", b.start}, {"pause", b.pause}, {"pauseSunset", b.pauseSunset}, {"bomb", b.bomb},
                    {"restart", b.restart}, {"share", b.share}, {"ranking", b.ranking}, {"close", b.close},
                    {"skinToggle[0]", b.skinToggle[0]}, {"skinToggle[1]", b.skinToggle[1]}, {"panel", art.panel},
                    {"scoreBg", art.scoreBg}, {"nextBubbleBg", art.nextBubbleBg}, {"bombIcon", art.bombIcon}}});
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: art_preview OUT.png [FONT.ttf]\n");
        return 2;
    }
    std::string fontPath = argc > 2 ? argv[2] : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    TTF_Init();
    TTF_Font* font = TTF_OpenFont(fontPath.c_str(), 13);
    TTF_Font* titleFont = TTF_OpenFont(fontPath.c_str(), 18);
    if (!font) std::fprintf(stderr, "art_preview: no font at %s, drawing without labels\n", fontPath.c_str());

    const auto& art = mb::art::Art();
    std::vector<Section> sections = Sections(art);
    constexpr int kPad = 12, kLabel = 18, kTitle = 30;
    int width = 0, height = kPad;
    for (const Section& s : sections) {
        int rows = (static_cast<int>(s.entries.size()) + s.columns - 1) / s.columns;
        width = std::max(width, kPad + s.columns * (s.cell + kPad));
        height += kTitle + rows * (s.cell + kLabel + kPad);
    }

    RgbaImage sheet(width, height, mb::Color::Hex(0xF4F1EA));
    int y = kPad;
    for (const Section& s : sections) {
        sheet.Draw(Label(titleFont, s.title, {60, 50, 50, 255}), kPad, y + 4);
        y += kTitle;
        for (size_t i = 0; i < s.entries.size(); ++i) {
            int col = static_cast<int>(i) % s.columns, row = static_cast<int>(i) / s.columns;
            int x0 = kPad + col * (s.cell + kPad), y0 = y + row * (s.cell + kLabel + kPad);
            // A checkerboard under each picture shows what is transparent.
            for (int cy = 0; cy < s.cell; ++cy)
                for (int cx = 0; cx < s.cell; ++cx)
                    sheet.Set(x0 + cx, y0 + cy, ((cx / 8 + cy / 8) % 2) ? Rgba8{226, 222, 214, 255} : Rgba8{238, 235, 228, 255});
            const auto& sprite = s.entries[i].sprite;
            if (sprite && sprite->texture) {
                RgbaImage picture = Fit(sprite->texture->image(), s.cell);
                sheet.Draw(picture, x0 + (s.cell - picture.width()) / 2, y0 + (s.cell - picture.height()) / 2);
            }
            sheet.Draw(Label(font, s.entries[i].label, {70, 60, 60, 255}), x0, y0 + s.cell + 2);
        }
        int rows = (static_cast<int>(s.entries.size()) + s.columns - 1) / s.columns;
        y += rows * (s.cell + kLabel + kPad);
    }
    if (font) TTF_CloseFont(font);
    if (titleFont) TTF_CloseFont(titleFont);
    TTF_Quit();
    return sheet.SavePng(argv[1]) ? 0 : 1;
}
