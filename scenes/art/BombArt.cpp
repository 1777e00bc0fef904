// The bomb item's art and the piece highlight's draw. Every sprite is drawn once with the software
// painter; the highlight lays a flash (and, on the chosen piece, a ring) over the piece's face.
#include "scenes/art/BombArt.h"

#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"
#include "scenes/art/Art.h"
#include "scenes/art/Brush.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace mb::art {

namespace {

constexpr Color kWhite = Color::White();
// Where a piece's round body ends on its kPieceSize square sprite, in pixels from the centre.
constexpr float kBody = kPieceSize / 2.0f * kPieceBodyRadius;
constexpr Vec2 kPieceCentre{kPieceSize / 2.0f, kPieceSize / 2.0f};

void DrawBadge(Painter& p) {
    p.FillRoundedRect({2, 6, 92, 56}, 28, Paint::Solid(Color::Hex(0x5A1A10, 0.35f)));
    p.FillRoundedRect({2, 2, 92, 56}, 28, Paint::Solid(kWhite));
    p.FillRoundedRect({6, 6, 84, 48}, 24, Paint::Linear({0, 6}, Color::Hex(0xFF6A4D), {0, 54}, Color::Hex(0xD0352B)));
}

void DrawAddMark(Painter& p) {
    const Vec2 c{32, 31};
    p.FillCircle(c + Vec2{0, 2}, 29, Paint::Solid(Color::Hex(0x1F5A22, 0.4f)));
    p.FillCircle(c, 29, Paint::Solid(kWhite));
    p.FillCircle(c, 25, Paint::Linear({0, 6}, Color::Hex(0x8BE58D), {0, 56}, Color::Hex(0x3FAE45)));
    p.StrokeLine({20, 31}, {44, 31}, 8, Paint::Solid(kWhite));
    p.StrokeLine({32, 19}, {32, 43}, 8, Paint::Solid(kWhite));
}

void DrawPageShade(Painter& p) {
    Paint shade = Paint::Linear({0, 0}, Color::Hex(0x1A0F08, 0.78f), {0, 256}, Color::Hex(0x1A0F08, 0.78f));
    shade.AddStop(0.2f, Color::Hex(0x1A0F08, 0.05f));
    shade.AddStop(0.8f, Color::Hex(0x1A0F08, 0.05f));
    p.FillRect({0, 0, 16, 256}, shade);
}

Vec2 Polar(Vec2 c, float degrees, float r) {
    const float a = degrees * 3.14159265f / 180;
    return c + Vec2{std::cos(a) * r, std::sin(a) * r};
}

void DrawBlast(Painter& p) {
    const Vec2 c{64, 64};
    p.FillCircle(c, 62, Paint::Radial(c, 62, Color::Hex(0xFFE27A, 0.8f), Color::Hex(0xFF6A1E, 0)));
    std::vector<Vec2> star;
    for (int i = 0; i < 24; ++i) star.push_back(Polar(c, i * 15.0f, i % 2 ? 26.0f : (i % 4 ? 50.0f : 58.0f)));
    Paint fire = Paint::Radial(c, 58, kWhite, Color::Hex(0xFF5A1E));
    fire.AddStop(0.35f, Color::Hex(0xFFF0A0));
    p.FillPolygon(star, fire);
    p.FillCircle(c, 16, Paint::Radial(c, 16, kWhite, Color::Hex(0xFFF6C0)));
}

void DrawSmoke(Painter& p) {
    const Vec2 c{32, 32};
    p.FillCircle(c, 30, Paint::Radial(c - Vec2{6, 6}, 36, Color::Hex(0x9A8F86, 0.85f), Color::Hex(0x5E5650, 0)));
}

void DrawVideo(Painter& p) {
    p.FillRoundedRect({6, 18, 84, 62}, 12, Paint::Solid(Color::Hex(0x7A4A2A, 0.3f)));
    p.FillRoundedRect({6, 14, 84, 62}, 12, Paint::Linear({0, 14}, Color::Hex(0x6FD3FF), {0, 76}, Color::Hex(0x2F8FE0)));
    for (float x : {14.0f, 26.0f, 38.0f, 50.0f, 62.0f, 74.0f}) {
        p.FillRoundedRect({x, 18, 8, 6}, 2, Paint::Solid(WithAlpha(kWhite, 0.7f)));
        p.FillRoundedRect({x, 66, 8, 6}, 2, Paint::Solid(WithAlpha(kWhite, 0.7f)));
    }
    std::array<Vec2, 3> play{Vec2{38, 32}, Vec2{38, 58}, Vec2{62, 45}};
    p.FillPolygon(play, Paint::Solid(kWhite));
}

void DrawPieceFlash(Painter& p) {
    Paint flash = Paint::Radial(kPieceCentre, kBody, kWhite, WithAlpha(kWhite, 0.75f));
    p.FillCircle(kPieceCentre, kBody, flash);
}

void DrawPieceRing(Painter& p) {
    p.FillRing(kPieceCentre, kBody - 4, kBody + 10, Paint::Solid(Color::Hex(0x8A4A14, 0.5f)));
    p.FillRing(kPieceCentre, kBody - 2, kBody + 8, Paint::Solid(Color::Hex(0xFFC83D)));
    p.FillRing(kPieceCentre, kBody + 1, kBody + 4, Paint::Solid(Color::Hex(0xFFF3B0)));
}

BombArtBook DrawBombArt() {
    BombArtBook book;
    book.badge = Bake("bomb_badge", 96, 64, 100, DrawBadge);
    book.addMark = Bake("bomb_add_mark", 64, 64, 100, DrawAddMark);
    book.pageShade = Bake("bomb_page_shade", 16, 256, 100, DrawPageShade);
    book.blast = Bake("bomb_blast", 256, 256, 100, DrawBlast, 128);
    book.smoke = Bake("bomb_smoke", 128, 128, 100, DrawSmoke, 64);
    book.video = Bake("bomb_video", 96, 96, 100, DrawVideo);
    book.pieceFlash = Bake("piece_flash", kPieceSize, kPieceSize, kPiecePixelsPerUnit, DrawPieceFlash);
    book.pieceRing = Bake("piece_ring", kPieceSize, kPieceSize, kPiecePixelsPerUnit, DrawPieceRing);
    return book;
}

// The overlay covers the piece's sprite rect exactly, turned and mirrored with it.
void Overlay(const render::SpriteDraw& d, const std::shared_ptr<render::Sprite>& overlay, Color tint) {
    if (!overlay || !overlay->texture || tint.a <= 0) return;
    Rect source = overlay->pixelRect();
    d.renderer.DrawTexture(*overlay->texture, &source, d.screenRect, d.degrees, d.screenPivot, d.flipX, d.flipY, tint);
}

void DrawHighlighted(const render::SpriteDraw& d, bool selected) {
    render::DrawDefault(d);
    const float blend = std::clamp(d.sprite.drawMaterial().GetFloat("_HitEffectBlend"), 0.0f, 1.0f);
    const BombArtBook& book = BombArt();
    if (selected) Overlay(d, book.pieceRing, WithAlpha(kWhite, d.color.a));
    Overlay(d, book.pieceFlash, selected ? Color::Hex(0xFFF0B0, d.color.a * blend) : WithAlpha(kWhite, d.color.a * blend));
}

} // namespace

const BombArtBook& BombArt() {
    static const BombArtBook book = DrawBombArt();
    return book;
}

void RegisterPieceHighlight() {
    BombArt();   // drawn now rather than inside the first highlighted frame
    render::Material::RegisterKind(kPieceHighlightKind, [](const render::SpriteDraw& d) { DrawHighlighted(d, false); });
    render::Material::RegisterKind(kPieceSelectedKind, [](const render::SpriteDraw& d) { DrawHighlighted(d, true); });
}

} // namespace mb::art
