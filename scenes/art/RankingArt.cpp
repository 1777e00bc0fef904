// Ranking row plates: a soft shadow, a rim in the place's metal and a light fill running down.
#include "scenes/art/RankingArt.h"

#include "scenes/art/Brush.h"

#include <string>

namespace mb::art {
namespace {

SpritePtr RowPlate(const std::string& name, Color rim, Color top, Color bottom) {
    SpritePtr sprite = Bake(name, 160, 96, 100, [=](Painter& p) {
        p.FillRoundedRect({2, 6, 156, 88}, 30, Paint::Solid(Color::Hex(0x7A4A2A, 0.22f)));
        p.FillRoundedRect({2, 2, 156, 88}, 30, Paint::Solid(rim));
        p.FillRoundedRect({7, 7, 146, 78}, 25, Paint::Linear({0, 7}, top, {0, 85}, bottom));
    });
    sprite->border = {40, 40, 40, 40};
    return sprite;
}

} // namespace

const RankingSprites& RankingArt() {
    static const RankingSprites sprites = [] {
        RankingSprites s;
        s.rowBackgrounds[0] = RowPlate("ranking_row_gold", Color::Hex(0xE0A400), Color::Hex(0xFFF6C8), Color::Hex(0xFFD95A));
        s.rowBackgrounds[1] = RowPlate("ranking_row_silver", Color::Hex(0x9AA4B0), Color::Hex(0xFBFCFF), Color::Hex(0xD5DBE3));
        s.rowBackgrounds[2] = RowPlate("ranking_row_bronze", Color::Hex(0xB8733A), Color::Hex(0xFFEBD8), Color::Hex(0xF0B27E));
        s.rowBackgrounds[3] = RowPlate("ranking_row_plain", Color::Hex(0xE2C9A6), Color::Hex(0xFFFFFF), Color::Hex(0xFFF3E2));
        return s;
    }();
    return sprites;
}

} // namespace mb::art
