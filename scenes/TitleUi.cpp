// The title's pictures. The skin button's faces follow the play screen's chick so that the two
// screens read as one game; the festive one only adds a hat.
#include "scenes/TitleUi.h"

#include "scenes/art/Brush.h"

#include <array>

using namespace mb;
using namespace mb::art;

namespace {

const Color kWhite = Color::White();

// A plate in the box's wood: a soft shadow, a dark rim and a warm face lit from above.
void Plate(Painter& p, Rect r, float corner, Color rim, Color top, Color bottom) {
    p.FillRoundedRect({r.x, r.y + 6, r.w, r.h}, corner, Paint::Solid(Color::Hex(0x5a3a22, 0.35f)));
    p.FillRoundedRect(r, corner, Paint::Solid(rim));
    p.FillRoundedRect({r.x + 6, r.y + 6, r.w - 12, r.h - 14}, corner - 6, Paint::Linear({0, r.y}, top, {0, r.y + r.h}, bottom));
    p.FillRoundedRect({r.x + 20, r.y + 12, r.w - 40, 14}, 7, Paint::Solid(WithAlpha(kWhite, 0.35f)));
}

void Chick(Painter& p, Vec2 c, bool festive) {
    p.FillCircle(c, 36, Paint::Solid(Color::Hex(0xC7851A)));
    p.FillCircle(c, 33, Paint::Radial(c - Vec2{9, 11}, 44, Color::Hex(0xFFF0A0), Color::Hex(0xFFD84A)));
    for (float x : {-12.0f, 12.0f}) p.FillEllipse(c + Vec2{x, -3}, {4.5f, 6}, Paint::Solid(Color::Hex(0x3B2A2E)));
    for (float x : {-20.0f, 20.0f}) p.FillEllipse(c + Vec2{x, 8}, {6, 4}, Paint::Solid(Color::Hex(0xFF8A8A, 0.6f)));
    const std::array<Vec2, 3> beak{c + Vec2{-8, 6}, c + Vec2{8, 6}, c + Vec2{0, 14}};
    p.FillPolygon(beak, Paint::Solid(Color::Hex(0xFF9A2E)));
    if (!festive) return;
    // A floppy red hat with a white brim and a bobble hanging to the right.
    const std::array<Vec2, 4> hat{c + Vec2{-30, -20}, c + Vec2{26, -22}, c + Vec2{34, -50}, c + Vec2{-6, -58}};
    p.FillPolygon(hat, Paint::Linear(c + Vec2{0, -58}, Color::Hex(0xF0504A), c + Vec2{0, -20}, Color::Hex(0xC62828)));
    const std::array<Vec2, 3> tip{c + Vec2{-6, -58}, c + Vec2{34, -50}, c + Vec2{44, -34}};
    p.FillPolygon(tip, Paint::Solid(Color::Hex(0xD83A34)));
    p.FillCircle(c + Vec2{45, -32}, 8, Paint::Solid(kWhite));
    p.FillRoundedRect({c.x - 36, c.y - 28, 68, 14}, 7, Paint::Solid(Color::Hex(0xFFFFFF)));
}

SpritePtr SkinPicture(const char* name, Color color, bool festive) {
    return Bake(name, 128, 128, 100, [&](Painter& p) {
        const Vec2 c{64, 62};
        p.FillCircle(c + Vec2{0, 5}, 58, Paint::Solid(Darker(color, 0.35f)));
        p.FillCircle(c, 58, Paint::Solid(Darker(color, 0.25f)));
        p.FillCircle(c, 54, Paint::Linear({0, 8}, Lighter(color, 0.3f), {0, 116}, color));
        if (festive)
            for (Vec2 flake : {Vec2{30, 34}, Vec2{98, 40}, Vec2{24, 86}, Vec2{102, 90}})
                p.FillCircle(flake, 4, Paint::Solid(WithAlpha(kWhite, 0.85f)));
        Chick(p, {64, festive ? 72.0f : 66.0f}, festive);
    });
}

TitleArt Draw() {
    TitleArt art;
    art.logoPlate = Bake("title_logo_plate", 300, 120, 100, [](Painter& p) {
        Plate(p, {4, 4, 292, 108}, 44, Color::Hex(0xC98A5A), Color::Hex(0xFFFDF6), Color::Hex(0xFFE2B8));
    });
    art.logoPlate->border = {44, 44, 44, 44};
    art.startPill = Bake("title_start_pill", 240, 96, 100, [](Painter& p) {
        Plate(p, {4, 4, 232, 84}, 40, Color::Hex(0x2E8B3D), Color::Hex(0x8BE08D), Color::Hex(0x4DB551));
    });
    art.startPill->border = {44, 44, 44, 44};
    art.skinButton[0] = SkinPicture("title_skin_default", Color::Hex(0x8FD8FF), false);
    art.skinButton[1] = SkinPicture("title_skin_festive", Color::Hex(0x5FBF7A), true);
    return art;
}

} // namespace

const TitleArt& TitleArtBook() {
    static const TitleArt art = Draw();
    return art;
}
