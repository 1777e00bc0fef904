// Scenery drawings, in final pixels (the bake draws them at 2x). The day and sunset looks share
// their shapes and differ only in palette, so the cross-fade between them reads as the light
// changing, not the scene.
#include "scenes/art/SceneryArt.h"

#include "scenes/art/Brush.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <future>
#include <numbers>
#include <vector>

namespace mb::art {
namespace {

constexpr Color kWhite = Color::White();

Vec2 Polar(Vec2 c, float degrees, float distance) {
    float a = degrees * std::numbers::pi_v<float> / 180;
    return {c.x + distance * std::cos(a), c.y + distance * std::sin(a)};
}

// ---- Backgrounds ----

struct Sky {
    Color top, middle, bottom;
    Color cloud;
    Color hillBack, hillFront;
    Color sun;
};

const Sky kDaySky{Color::Hex(0x7FD0FF), Color::Hex(0xB8E8FF), Color::Hex(0xE8FAFF), WithAlpha(kWhite, 0.9f),
                  Color::Hex(0xA6E37A), Color::Hex(0x7CCF5A), Color::Hex(0xFFF3A8)};
const Sky kSunsetSky{Color::Hex(0x4B3A8C), Color::Hex(0xE9738A), Color::Hex(0xFFC37A),
                     Color::Hex(0xFFD3C4, 0.85f), Color::Hex(0x9A5C8C), Color::Hex(0x6E4478), Color::Hex(0xFFE08A)};

void Cloud(Painter& p, Vec2 c, float size, Color color) {
    Paint paint = Paint::Solid(color);
    p.FillCircle(c, size, paint);
    p.FillCircle(c + Vec2{-size * 1.0f, size * 0.3f}, size * 0.7f, paint);
    p.FillCircle(c + Vec2{size * 1.05f, size * 0.25f}, size * 0.75f, paint);
    p.FillRoundedRect({c.x - size * 1.6f, c.y + size * 0.2f, size * 3.3f, size * 0.8f}, size * 0.4f, paint);
}

void Hill(Painter& p, float baseY, float amplitude, float waves, float phase, Color color) {
    std::vector<Vec2> pts;
    for (int i = 0; i <= 48; ++i) {
        float x = -10 + i * 380.0f / 48;
        pts.push_back({x, baseY - amplitude * (0.5f + 0.5f * std::sin(x / 360 * waves * 2 * std::numbers::pi_v<float> + phase))});
    }
    pts.push_back({370, 660});
    pts.push_back({-10, 660});
    p.FillPolygon(pts, Paint::Linear({0, baseY - amplitude}, Lighter(color, 0.15f), {0, 640}, Darker(color, 0.1f)));
}

void DrawSky(Painter& p, const Sky& sky, bool sunset) {
    Paint gradient = Paint::Linear({0, 0}, sky.top, {0, 640}, sky.bottom);
    gradient.AddStop(0.55f, sky.middle);
    p.FillRect({0, 0, 360, 640}, gradient);
    Vec2 sun = sunset ? Vec2{250, 470} : Vec2{290, 80};
    p.FillCircle(sun, sunset ? 90.0f : 70.0f, Paint::Radial(sun, sunset ? 90.0f : 70.0f, WithAlpha(sky.sun, 0.6f), WithAlpha(sky.sun, 0)));
    p.FillCircle(sun, sunset ? 48.0f : 34.0f, Paint::Radial(sun - Vec2{8, 8}, 50, Lighter(sky.sun, 0.5f), sky.sun));
    Cloud(p, {70, 120}, 26, sky.cloud);
    Cloud(p, {250, 210}, 20, WithAlpha(sky.cloud, sky.cloud.a * 0.8f));
    Cloud(p, {120, 320}, 16, WithAlpha(sky.cloud, sky.cloud.a * 0.6f));
    Hill(p, 540, 50, 1.3f, 0.5f, sky.hillBack);
    Hill(p, 585, 36, 2.1f, 2.0f, sky.hillFront);
    // Little flowers dotted on the front hill.
    for (int i = 0; i < 9; ++i) {
        Vec2 c{20.0f + i * 40.0f + (i % 2) * 12.0f, 610.0f + (i % 3) * 9.0f};
        Color petal = sunset ? Color::Hex(0xFFB3C8, 0.8f) : (i % 2 ? Color::Hex(0xFFFFFF) : Color::Hex(0xFFE066));
        for (int k = 0; k < 5; ++k) p.FillCircle(Polar(c, k * 72.0f, 3.5f), 2.8f, Paint::Solid(petal));
        p.FillCircle(c, 2.2f, Paint::Solid(Color::Hex(0xFF9F43)));
    }
}

void Paw(Painter& p, Vec2 c, float s, Color color) {
    Paint paint = Paint::Solid(color);
    p.FillEllipse(c + Vec2{0, s * 0.35f}, {s * 0.55f, s * 0.45f}, paint);
    for (int k = 0; k < 4; ++k) {
        float a = -150 + k * 40.0f;
        p.FillEllipse(Polar(c, a, s * 0.75f), {s * 0.2f, s * 0.25f}, paint);
    }
}

void DrawCatRoom(Painter& p) {
    Paint gradient = Paint::Linear({0, 0}, Color::Hex(0xFFD6E4), {0, 640}, Color::Hex(0xFFF1E0));
    p.FillRect({0, 0, 360, 640}, gradient);
    for (int row = 0; row < 9; ++row)
        for (int col = 0; col < 5; ++col) {
            Vec2 c{20.0f + col * 80.0f + (row % 2) * 40.0f, 30.0f + row * 72.0f};
            if ((row + col) % 2) Paw(p, c, 13, Color::Hex(0xFFFFFF, 0.55f));
            else p.FillCircle(c, 6, Paint::Solid(Color::Hex(0xFFB3C8, 0.5f)));
        }
    p.FillRect({0, 560, 360, 80}, Paint::Linear({0, 560}, Color::Hex(0xE8A98C), {0, 640}, Color::Hex(0xC98466)));
    for (int i = 0; i < 8; ++i) p.FillRect({i * 48.0f, 560, 2, 80}, Paint::Solid(Color::Hex(0xB87458, 0.5f)));
}

// ---- The box ----

struct Wood {
    Color light, mid, dark, inside0, inside1;
};
const Wood kDayBox{Color::Hex(0xFFD28A), Color::Hex(0xFFAE52), Color::Hex(0xC8742A), Color::Hex(0xFFFFFF, 0.42f),
                   Color::Hex(0xDDF3FF, 0.55f)};
const Wood kSunsetBox{Color::Hex(0xF2A0C8), Color::Hex(0xC265A8), Color::Hex(0x7A3A78), Color::Hex(0xFFE6D0, 0.32f),
                      Color::Hex(0xFFB08A, 0.45f)};

constexpr float kBoxW = 320, kBoxH = 400, kWall = 18, kBoxCorner = 30;

float RoundedRect(Vec2 p, Rect r, float radius) {
    Vec2 c = r.Center();
    Vec2 q{std::fabs(p.x - c.x) - (r.w / 2 - radius), std::fabs(p.y - c.y) - (r.h / 2 - radius)};
    return Vec2{std::max(q.x, 0.0f), std::max(q.y, 0.0f)}.Length() + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

void DrawBoxInside(Painter& p, const Wood& w) {
    Rect inner{kWall - 2, 0, kBoxW - 2 * kWall + 4, kBoxH - kWall + 2};
    p.FillRoundedRect(inner, 12, Paint::Linear({0, 0}, w.inside0, {0, kBoxH}, w.inside1));
    // Faint bubbles rising inside the box.
    for (int i = 0; i < 7; ++i) {
        Vec2 c{50.0f + (i * 53) % 230, 60.0f + (i * 97) % 300};
        p.FillRing(c, 5.0f + i % 3 * 3, 7.0f + i % 3 * 3, Paint::Solid(WithAlpha(kWhite, 0.35f)));
    }
}

void DrawBoxWalls(Painter& p, const Wood& w) {
    Rect outer{0, 0, kBoxW, kBoxH};
    Rect hole{kWall, -60, kBoxW - 2 * kWall, kBoxH - kWall + 60};
    auto walls = [=](Vec2 q) { return std::max(RoundedRect(q, outer, kBoxCorner), -RoundedRect(q, hole, 14)); };
    auto wallsIn = [=](Vec2 q) { return walls(q) + 3.5f; };
    p.FillDistance(outer, walls, Paint::Solid(w.dark));
    p.FillDistance(outer, wallsIn, Paint::Linear({0, 0}, w.light, {0, kBoxH}, w.mid));
    // A light stripe along each wall, like a glossy candy edge.
    for (float x : {kWall * 0.42f, kBoxW - kWall * 0.58f})
        p.StrokeLine({x, 14}, {x, kBoxH - 40}, 3.5f, Paint::Solid(WithAlpha(kWhite, 0.55f)));
    p.StrokeLine({40, kBoxH - kWall * 0.55f}, {kBoxW - 40, kBoxH - kWall * 0.55f}, 3.5f, Paint::Solid(WithAlpha(kWhite, 0.45f)));
    // Rounded caps at the top of the walls.
    for (float x : {kWall / 2, kBoxW - kWall / 2}) {
        p.FillCircle({x, kWall / 2 + 2}, kWall / 2 + 3, Paint::Solid(w.dark));
        p.FillCircle({x, kWall / 2 + 2}, kWall / 2, Paint::Solid(w.light));
    }
}

// ---- Floors ----

void DrawGrassFloor(Painter& p) {
    p.FillRoundedRect({0, 4, 400, 44}, 14, Paint::Linear({0, 4}, Color::Hex(0xC98A52), {0, 48}, Color::Hex(0x9A6238)));
    p.FillRoundedRect({0, 0, 400, 20}, 10, Paint::Linear({0, 0}, Color::Hex(0x9BE46C), {0, 20}, Color::Hex(0x5DBB45)));
    for (int i = 0; i < 20; ++i) {
        float x = 10 + i * 20.0f;
        std::array<Vec2, 3> blade{Vec2{x - 6, 18}, Vec2{x + 6, 18}, Vec2{x + (i % 2 ? 3.0f : -3.0f), 24}};
        p.FillPolygon(blade, Paint::Solid(Color::Hex(0x5DBB45)));
    }
    for (int i = 0; i < 6; ++i) p.FillCircle({30 + i * 68.0f, 36}, 3, Paint::Solid(Color::Hex(0xFFFFFF, 0.25f)));
}

void DrawCushionFloor(Painter& p) {
    p.FillRoundedRect({0, 0, 400, 48}, 18, Paint::Solid(Color::Hex(0xC45A86)));
    p.FillRoundedRect({3, 3, 394, 40}, 16, Paint::Linear({0, 0}, Color::Hex(0xFFB6D2), {0, 44}, Color::Hex(0xF07FAA)));
    for (int i = 0; i < 13; ++i) {
        float x = 16 + i * 30.0f;
        p.FillCircle({x, 22 + (i % 2) * 6.0f}, 4, Paint::Solid(Color::Hex(0xFFFFFF, 0.6f)));
    }
    p.StrokeLine({20, 8}, {380, 8}, 3, Paint::Solid(Color::Hex(0xFFFFFF, 0.5f)));
}

// ---- Lines and effects ----

void DrawDangerLine(Painter& p) {
    for (float x = 4; x < 396; x += 28) {
        p.StrokeLine({x + 2, 6}, {x + 16, 6}, 9, Paint::Solid(Color::Hex(0xFFFFFF, 0.6f)));
        p.StrokeLine({x + 2, 6}, {x + 16, 6}, 6, Paint::Solid(Color::Hex(0xFF3B5C)));
    }
}

void DrawGuideLine(Painter& p) {
    for (float y = 8; y < 512; y += 20) {
        float fade = 1 - y / 600;
        p.FillCircle({8, y}, 5, Paint::Solid(Color::Hex(0x6A88A8, 0.3f * fade)));
        p.FillCircle({8, y}, 3, Paint::Solid(Color::Hex(0xFFFFFF, 0.85f * fade)));
    }
}

void Star(Painter& p, Vec2 c, float outer, float inner, int points, float turn, const Paint& paint) {
    std::vector<Vec2> pts;
    for (int i = 0; i < points * 2; ++i)
        pts.push_back(Polar(c, turn + i * 180.0f / points - 90, i % 2 ? inner : outer));
    p.FillPolygon(pts, paint);
}

void DrawMergeSpark(Painter& p) {
    Vec2 c{64, 64};
    p.FillCircle(c, 60, Paint::Radial(c, 60, Color::Hex(0xFFF6C0, 0.7f), Color::Hex(0xFFD54A, 0)));
    for (int i = 0; i < 8; ++i) {
        float a = i * 45.0f;
        p.StrokeLine(Polar(c, a, 30), Polar(c, a, i % 2 ? 50.0f : 58.0f), i % 2 ? 4.0f : 6.0f,
                     Paint::Solid(Color::Hex(0xFFFFFF, 0.85f)));
    }
    Star(p, c, 44, 12, 4, 0, Paint::Radial(c, 44, Color::Hex(0xFFFFFF), Color::Hex(0xFFD23F)));
    Star(p, c, 26, 8, 4, 45, Paint::Radial(c, 26, Color::Hex(0xFFFFFF), Color::Hex(0xFFF0A0)));
    p.FillCircle(c, 9, Paint::Solid(kWhite));
}

void DrawMergeDot(Painter& p) {
    Paint glow = Paint::Radial({16, 16}, 15, kWhite, Color::Hex(0xFFD54A, 0));
    glow.AddStop(0.45f, Color::Hex(0xFFE680, 0.9f));
    p.FillCircle({16, 16}, 15, glow);
}

// ---- Buttons ----

void RoundButton(Painter& p, Color color) {
    Vec2 c{64, 62};
    p.FillCircle(c + Vec2{0, 5}, 58, Paint::Solid(Darker(color, 0.35f)));
    p.FillCircle(c, 58, Paint::Solid(Darker(color, 0.25f)));
    Paint face = Paint::Linear({0, 8}, Lighter(color, 0.3f), {0, 116}, color);
    p.FillCircle(c, 54, face);
    FillTurnedEllipse(p, {44, 30}, {22, 10}, -30, Paint::Solid(WithAlpha(kWhite, 0.45f)));
}

const Paint kIcon = Paint::Solid(kWhite);

void PlayIcon(Painter& p) {
    std::array<Vec2, 3> tri{Vec2{50, 36}, Vec2{50, 88}, Vec2{92, 62}};
    std::array<Vec2, 4> ring{tri[0], tri[1], tri[2], tri[0]};
    p.StrokePolyline(ring, 10, kIcon);
    p.FillPolygon(tri, kIcon);
}

void PauseIcon(Painter& p) {
    p.FillRoundedRect({44, 38, 14, 48}, 6, kIcon);
    p.FillRoundedRect({70, 38, 14, 48}, 6, kIcon);
}

void RestartIcon(Painter& p) {
    Vec2 c{64, 64};
    constexpr float kEnd = 240, kRadius = 26;
    p.StrokeArc(c, kRadius, -30, kEnd, 11, kIcon);
    // The head points along the arc's clockwise run at its end.
    float a = kEnd * std::numbers::pi_v<float> / 180;
    Vec2 end = Polar(c, kEnd, kRadius), radial{std::cos(a), std::sin(a)}, along{-std::sin(a), std::cos(a)};
    std::array<Vec2, 3> head{end + along * 16, end + radial * 14 - along * 4, end - radial * 14 - along * 4};
    p.FillPolygon(head, kIcon);
}

void ShareIcon(Painter& p) {
    Vec2 a{44, 62}, b{82, 40}, c{82, 86};
    p.StrokeLine(a, b, 7, kIcon);
    p.StrokeLine(a, c, 7, kIcon);
    for (Vec2 v : {a, b, c}) p.FillCircle(v, 11, kIcon);
}

void CrownIcon(Painter& p) {
    std::array<Vec2, 7> crown{Vec2{34, 82}, Vec2{30, 42}, Vec2{50, 60}, Vec2{64, 34}, Vec2{78, 60}, Vec2{98, 42}, Vec2{94, 82}};
    p.FillPolygon(crown, kIcon);
    p.FillRoundedRect({34, 80, 60, 12}, 4, kIcon);
    for (Vec2 v : {Vec2{30, 40}, Vec2{64, 32}, Vec2{98, 40}}) p.FillCircle(v, 6, kIcon);
    p.FillCircle({64, 70}, 6, Paint::Solid(Color::Hex(0xFFB020)));
}

void CloseIcon(Painter& p) {
    p.StrokeLine({44, 42}, {84, 82}, 12, kIcon);
    p.StrokeLine({84, 42}, {44, 82}, 12, kIcon);
}

void Bomb(Painter& p, Vec2 c, float r) {
    // Fuse and its spark first, so the body covers the fuse's root.
    std::array<Vec2, 4> fuse{c + Vec2{r * 0.55f, -r * 0.75f}, c + Vec2{r * 0.8f, -r * 1.1f}, c + Vec2{r * 1.1f, -r * 1.05f},
                             c + Vec2{r * 1.2f, -r * 1.35f}};
    p.StrokePolyline(fuse, r * 0.14f, Paint::Solid(Color::Hex(0xC9955A)));
    Vec2 spark = fuse[3];
    Star(p, spark, r * 0.42f, r * 0.14f, 5, 10, Paint::Radial(spark, r * 0.42f, Color::Hex(0xFFFFFF), Color::Hex(0xFF8A1E)));
    p.FillCircle(spark, r * 0.1f, Paint::Solid(Color::Hex(0xFFF6B0)));
    Vec2 capC = c + Vec2{r * 0.5f, -r * 0.68f};
    FillTurnedEllipse(p, capC, {r * 0.3f, r * 0.2f}, 40, Paint::Solid(Color::Hex(0x59596E)));
    p.FillCircle(c, r + r * 0.06f, Paint::Solid(Color::Hex(0x15151F)));
    p.FillCircle(c, r, Paint::Radial(c - Vec2{r * 0.35f, r * 0.35f}, r * 1.6f, Color::Hex(0x6C6C86), Color::Hex(0x1E1E2C)));
    FillTurnedEllipse(p, c + Vec2{-r * 0.38f, -r * 0.4f}, {r * 0.3f, r * 0.15f}, -40, Paint::Solid(WithAlpha(kWhite, 0.6f)));
    p.FillCircle(c + Vec2{-r * 0.62f, -r * 0.05f}, r * 0.07f, Paint::Solid(WithAlpha(kWhite, 0.5f)));
}

void ChickGlyph(Painter& p) {
    Vec2 c{64, 66};
    p.FillCircle(c, 32, Paint::Solid(Color::Hex(0xC7851A)));
    p.FillCircle(c, 29, Paint::Radial(c - Vec2{8, 10}, 40, Color::Hex(0xFFF0A0), Color::Hex(0xFFD84A)));
    for (float x : {-11.0f, 11.0f}) p.FillEllipse(c + Vec2{x, -4}, {4, 5.5f}, Paint::Solid(Color::Hex(0x3B2A2E)));
    std::array<Vec2, 3> beak{c + Vec2{-7, 5}, c + Vec2{7, 5}, c + Vec2{0, 12}};
    p.FillPolygon(beak, Paint::Solid(Color::Hex(0xFF9A2E)));
}

void CatGlyph(Painter& p) {
    Vec2 c{64, 68};
    Color fur = Color::Hex(0xF9A443), line = Color::Hex(0x8A4A14);
    for (float side : {-1.0f, 1.0f}) {
        std::array<Vec2, 3> ear{c + Vec2{side * 30, -34}, c + Vec2{side * 8, -24}, c + Vec2{side * 30, -6}};
        std::array<Vec2, 4> ring{ear[0], ear[1], ear[2], ear[0]};
        p.StrokePolyline(ring, 6, Paint::Solid(line));
        p.FillPolygon(ear, Paint::Solid(fur));
    }
    p.FillCircle(c, 30, Paint::Solid(line));
    p.FillCircle(c, 27, Paint::Radial(c - Vec2{8, 10}, 40, Lighter(fur, 0.4f), fur));
    for (float x : {-10.0f, 10.0f}) p.FillEllipse(c + Vec2{x, -4}, {4, 5.5f}, Paint::Solid(Color::Hex(0x3B2A2E)));
    p.StrokeArc(c + Vec2{-4, 5}, 4, 10, 170, 2.5f, Paint::Solid(Color::Hex(0x3B2A2E)));
    p.StrokeArc(c + Vec2{4, 5}, 4, 10, 170, 2.5f, Paint::Solid(Color::Hex(0x3B2A2E)));
}

SpritePtr Button(const std::string& name, Color color, void (*icon)(Painter&), bool shownAtOnce = false) {
    auto draw = [=](Painter& p) {
        RoundButton(p, color);
        icon(p);
    };
    return shownAtOnce ? BakeShownAtOnce(name, 128, 128, 100, draw) : Bake(name, 128, 128, 100, draw);
}

void DrawPanel(Painter& p) {
    p.FillRoundedRect({2, 5, 92, 90}, 28, Paint::Solid(Color::Hex(0x7A4A2A, 0.35f)));
    p.FillRoundedRect({2, 2, 92, 90}, 28, Paint::Solid(Color::Hex(0xC98A5A)));
    p.FillRoundedRect({6, 6, 84, 82}, 24, Paint::Linear({0, 6}, Color::Hex(0xFFFDF6), {0, 88}, Color::Hex(0xFFF0D8)));
}

} // namespace

void DrawScenery(ArtBook& book) {
    // Each sprite is drawn on its own, so they are drawn side by side.
    std::vector<std::future<void>> jobs;
    auto job = [&jobs](auto draw) { jobs.push_back(std::async(std::launch::async, std::move(draw))); };
    ButtonSprites& b = book.buttons;
    // The play screen's first look is kept as drawn (see BakeShownAtOnce); the rest waits packed.
    job([&] { book.bg = BakeShownAtOnce("bg_day", 360, 640, 360 / 10.8f, [](Painter& p) { DrawSky(p, kDaySky, false); }); });
    job([&] { book.bgSunset = Bake("bg_sunset", 360, 640, 360 / 10.8f, [](Painter& p) { DrawSky(p, kSunsetSky, true); }); });
    job([&] { book.bgCat = Bake("bg_cat", 360, 640, 360 / 10.8f, DrawCatRoom); });
    job([&] { book.box = BakeShownAtOnce("box_day", 320, 400, 40, [](Painter& p) { DrawBoxInside(p, kDayBox); }); });
    job([&] { book.boxSunset = Bake("box_sunset", 320, 400, 40, [](Painter& p) { DrawBoxInside(p, kSunsetBox); }); });
    job([&] { book.boxFrame = BakeShownAtOnce("boxframe_day", 320, 400, 40, [](Painter& p) { DrawBoxWalls(p, kDayBox); }); });
    job([&] { book.boxFrameSunset = Bake("boxframe_sunset", 320, 400, 40, [](Painter& p) { DrawBoxWalls(p, kSunsetBox); }); });
    job([&] { book.floor = BakeShownAtOnce("floor_grass", 400, 48, 40, DrawGrassFloor, 0, {0.5f, 1}); });
    job([&] { book.floorCat = Bake("floor_cushion", 400, 48, 40, DrawCushionFloor, 0, {0.5f, 1}); });
    job([&] { book.dangerLine = Bake("danger_line", 400, 12, 40, DrawDangerLine); });
    job([&] { book.guideLine = Bake("guide_line", 16, 512, 40, DrawGuideLine, 0, {0.5f, 1}); });
    job([&] { book.mergeSpark = Bake("merge_spark", 128, 128, 100, DrawMergeSpark); });
    job([&] { book.mergeDot = Bake("merge_dot", 32, 32, 100, DrawMergeDot); });
    job([&] { b.start = Button("button_start", Color::Hex(0x5CCB5F), PlayIcon, true); });
    job([&] { b.pause = Button("button_pause", Color::Hex(0x4DA6FF), PauseIcon, true); });
    job([&] { b.pauseSunset = Button("button_pause_sunset", Color::Hex(0x9A64D8), PauseIcon); });
    job([&] { b.bomb = Button("button_bomb", Color::Hex(0xFFC83D), [](Painter& p) { Bomb(p, {60, 68}, 28); }, true); });
    job([&] { b.restart = Button("button_restart", Color::Hex(0xFF9F43), RestartIcon); });
    job([&] { b.share = Button("button_share", Color::Hex(0x3CC7B5), ShareIcon); });
    job([&] { b.ranking = Button("button_ranking", Color::Hex(0xFFB020), CrownIcon, true); });
    job([&] { b.close = Button("button_close", Color::Hex(0xFF5C6C), CloseIcon); });
    job([&] { b.skinToggle[kSkinDefault] = Button("button_skin_default", Color::Hex(0x8FD8FF), ChickGlyph, true); });
    job([&] { b.skinToggle[kSkinCat] = Button("button_skin_cat", Color::Hex(0xFFB6D2), CatGlyph); });
    job([&] { book.panel = BakeShownAtOnce("panel", 96, 96, 100, DrawPanel); book.panel->border = {32, 32, 32, 32}; });
    job([&] {
        book.scoreBg = BakeShownAtOnce("score_bg", 240, 80, 100, [](Painter& p) {
            p.FillRoundedRect({2, 4, 236, 74}, 37, Paint::Solid(Color::Hex(0x7A4A2A, 0.25f)));
            p.FillRoundedRect({2, 2, 236, 72}, 36, Paint::Solid(Color::Hex(0xFFFFFF, 0.88f)));
            p.StrokeRoundedRect({4, 4, 232, 68}, 34, 3, Paint::Solid(Color::Hex(0xFFB347)));
        });
    });
    job([&] {
        book.nextBubbleBg = BakeShownAtOnce("next_bg", 128, 128, 100, [](Painter& p) {
            p.FillCircle({64, 66}, 60, Paint::Solid(Color::Hex(0x7A4A2A, 0.25f)));
            p.FillCircle({64, 63}, 60, Paint::Radial({52, 48}, 80, Color::Hex(0xFFFFFF, 0.95f), Color::Hex(0xEAF6FF, 0.85f)));
            p.FillRing({64, 63}, 55, 59, Paint::Solid(Color::Hex(0xFFB347)));
        });
    });
    job([&] { book.bombIcon = Bake("bomb_icon", 128, 128, 100, [](Painter& p) { Bomb(p, {56, 72}, 40); }); });
    for (auto& j : jobs) j.get();
}

} // namespace mb::art
