// The skin toggle's plates and sunset faces, the level charts (drawn from the piece faces), the
// game-over banner and the game-over bars.
#include "scenes/art/PanelArt.h"

#include "scenes/art/Brush.h"
#include "scenes/art/PieceShelf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <future>
#include <iterator>
#include <vector>

namespace mb::art {
namespace {

// Draws the panel sprites from simple shapes in callbacks that receive a Painter, and hands those
// callbacks to Bake or BakeShownAtOnce, which return the sprites. DrawPanelArt starts the drawings
// on separate threads, stores the results in the ArtBook and returns once they are done. The
// charts and the banner start a second level of tasks inside their callbacks to fetch piece faces
// from the shared PieceShelf, so the shelf is called from several threads at once. Within a
// callback the order of calls is the stacking order: a later shape covers an earlier one.
const Color kWhite = Color::White();

// A plate for the toggle: a soft disc with a rim, 160 px.
SpritePtr TogglePlate(const std::string& name, Color fill, Color rim, bool shownAtOnce) {
    // The callback holds copies of the colours, so it does not depend on this call's arguments.
    // Its first disc is the shadow: it has the face's radius but sits 4 units lower, so a crescent
    // shows at the bottom, and 84 + 76 = 160 just reaches the sprite's edge.
    auto draw = [=](Painter& p) {
        p.FillCircle({80, 84}, 76, Paint::Solid(Color::Hex(0x7A4A2A, 0.28f)));
        p.FillCircle({80, 80}, 76, Paint::Radial({62, 58}, 110, Lighter(fill, 0.35f), fill));
        p.FillRing({80, 80}, 70, 76, Paint::Solid(rim));
    };
    return shownAtOnce ? BakeShownAtOnce(name, 160, 160, 100, draw) : Bake(name, 160, 160, 100, draw);
}

// The toggle's face in the sunset look: a dusk disc with the face's glyph in warm light.
SpritePtr SunsetFace(const std::string& name, bool cat) {
    return Bake(name, 128, 128, 100, [=](Painter& p) {
        p.FillCircle({64, 68}, 58, Paint::Solid(Color::Hex(0x3A1E4A, 0.35f)));
        p.FillCircle({64, 64}, 58, Paint::Radial({48, 44}, 90, Color::Hex(0xC58BE8), Color::Hex(0x7A3FA8)));
        p.FillRing({64, 64}, 53, 58, Paint::Solid(Color::Hex(0xFFB27A)));
        // The glyph's centre is 4 units below the disc's. An ear tip at (30, -34) from here is
        // (30, -30) from the disc's centre, about 42 units away, which keeps it within the ring's
        // inner radius of 53.
        const Vec2 c{64, 68};
        if (cat) {
            const Color fur = Color::Hex(0xFFC27A), line = Color::Hex(0x8A4A14);
            for (float side : {-1.0f, 1.0f}) {
                std::array<Vec2, 3> ear{c + Vec2{side * 30, -34}, c + Vec2{side * 8, -24}, c + Vec2{side * 30, -6}};
                p.FillPolygon(ear, Paint::Solid(line));
            }
            // The head goes on after the ears and covers their lower parts. The second disc is 3
            // units smaller, which leaves the first one showing as an outline.
            p.FillCircle(c, 30, Paint::Solid(line));
            p.FillCircle(c, 27, Paint::Solid(fur));
        } else {
            p.FillCircle(c, 32, Paint::Solid(Color::Hex(0xA8601A)));
            p.FillCircle(c, 29, Paint::Solid(Color::Hex(0xFFD27A)));
            std::array<Vec2, 3> beak{c + Vec2{-7, 5}, c + Vec2{7, 5}, c + Vec2{0, 12}};
            p.FillPolygon(beak, Paint::Solid(Color::Hex(0xFF7A2E)));
        }
        for (float x : {-10.0f, 10.0f}) p.FillEllipse(c + Vec2{x, -4}, {4, 5.5f}, Paint::Solid(Color::Hex(0x3B2A2E)));
    });
}

// The level chart: the faces grow from left to right, with small arrows between them.
SpritePtr LevelChart(const std::shared_ptr<PieceShelf>& shelf, Skin skin) {
    constexpr int kW = 1040, kH = 130;
    const Color pill = skin == kSkinCat ? Color::Hex(0xFFF1F6, 0.82f) : Color::Hex(0xFFFDF2, 0.82f);
    const Color rim = skin == kSkinCat ? Color::Hex(0xE58AAE) : Color::Hex(0xE0A050);
    // Copying the captures gives the callback its own share of the shelf, and the tasks below
    // refer to that copy. They end before the callback returns, because a future from std::async
    // waits in its destructor even when an exception cuts the drawing short.
    auto draw = [=](Painter& p) {
        p.FillRoundedRect({2, 6, kW - 4, kH - 8}, 58, Paint::Solid(Color::Hex(0x7A4A2A, 0.25f)));
        p.FillRoundedRect({2, 2, kW - 4, kH - 8}, 58, Paint::Solid(pill));
        p.StrokeRoundedRect({5, 5, kW - 10, kH - 14}, 55, 4, Paint::Solid(rim));
        // Eleven slots of 90 units; the faces run from 56 to 86 units across.
        constexpr float kSlot = 92, kLeft = (kW - kSlot * kLevelCount) / 2.0f;
        const auto sizeOf = [](int level) { return 56 + 30.0f * static_cast<float>(level) / (kLevelCount - 1); };
        // Faces that no one has drawn yet are drawn side by side.
        std::array<std::future<render::RgbaImage>, kLevelCount> small;
        for (int level = 0; level < kLevelCount; ++level) {
            // Sizes here are in sprite units but the shelf is asked for pixels: at a scale of 2,
            // the 56 units of level 0 become 112 pixels.
            const int px = static_cast<int>(std::lround(sizeOf(level) * p.scale()));
            small[static_cast<size_t>(level)] = std::async(std::launch::async, [&shelf, skin, level, px] {
                return shelf->Copy(skin, level, kFaceDefault, px);
            });
        }
        // The tasks make images and leave the painter alone, so painting stays on this thread.
        // Taking the futures in level order fixes the stacking whichever finishes first.
        for (int level = 0; level < kLevelCount; ++level) {
            const float size = sizeOf(level);
            // Eleven slots of 92 units take 1012 of the 1040, so kLeft is 14 and the first face is
            // centred at 14 + 46 = 60.
            const float cx = kLeft + kSlot * (static_cast<float>(level) + 0.5f);
            // The pill spans 2 to 124 in height, so its middle is 63 and not the sprite's 65.
            const float cy = (kH - 4) / 2.0f;
            p.DrawImage(small[static_cast<size_t>(level)].get(), {cx - size / 2, cy - size / 2});
            // The arrow sits on the border between two slots, so the last level has none.
            if (level + 1 < kLevelCount) {
                const float ax = cx + kSlot / 2;
                std::array<Vec2, 3> arrow{Vec2{ax - 4, cy - 6}, Vec2{ax + 4, cy}, Vec2{ax - 4, cy + 6}};
                p.FillPolygon(arrow, Paint::Solid(WithAlpha(rim, 0.9f)));
            }
        }
    };
    const std::string name = std::string("level_chart_") + (skin == kSkinCat ? "cat" : "default");
    if (skin == kSkinCat) return Bake(name, kW, kH, 100, std::move(draw));
    return BakeShownAtOnce(name, kW, kH, 100, std::move(draw));
}

SpritePtr Banner(const std::shared_ptr<PieceShelf>& shelf) {
    constexpr int kW = 760, kH = 170;
    return Bake("banner_promo", kW, kH, 100, [=](Painter& p) {
        p.FillRoundedRect({4, 10, kW - 8, kH - 14}, 40, Paint::Solid(Color::Hex(0x5A2A10, 0.3f)));
        p.FillRoundedRect({4, 4, kW - 8, kH - 14}, 40,
                          Paint::Linear({0, 4}, Color::Hex(0x6FD3FF), {0, kH - 10.0f}, Color::Hex(0x2F8FE0)));
        p.StrokeRoundedRect({8, 8, kW - 16, kH - 22}, 36, 5, Paint::Solid(Color::Hex(0xFFFFFF, 0.85f)));
        // A band of light across the middle, where the caption sits.
        p.FillRoundedRect({190, 46, 380, 66}, 33, Paint::Solid(Color::Hex(0xFFFFFF, 0.8f)));
        // Three pieces peeking in from both ends.
        const struct {
            int level;
            // The top left corner of the picture, in sprite units.
            Vec2 at;
            float size;
        } guests[] = {{2, {24, 30}, 110}, {6, {96, 20}, 130}, {9, {kW - 166.0f, 14}, 140}, {4, {kW - 104.0f, 74}, 66}};
        std::array<std::future<render::RgbaImage>, std::size(guests)> faces;
        for (size_t i = 0; i < faces.size(); ++i) {
            const int px = static_cast<int>(std::lround(guests[i].size * p.scale()));
            faces[i] = std::async(std::launch::async, [&shelf, level = guests[i].level, px] {
                return shelf->Copy(kSkinDefault, level, kFaceDefault, px);
            });
        }
        // Painted in list order because the guests overlap: the second starts at x 96 and covers
        // part of the first, which ends at 134, and the small last one lies on the third.
        for (size_t i = 0; i < faces.size(); ++i) p.DrawImage(faces[i].get(), guests[i].at);
        // A few sparkles.
        for (Vec2 s : {Vec2{250, 30}, Vec2{520, 136}, Vec2{600, 34}})
            p.FillCircle(s, 5, Paint::Solid(WithAlpha(kWhite, 0.9f)));
    });
}

SpritePtr Bar(const std::string& name, Color from, Color to, bool track) {
    return Bake(name, 640, 44, 100, [=](Painter& p) {
        // The track ignores both colours. Its face has the same rectangle as the fill below, so a
        // fill laid over the track lines up with it.
        if (track) {
            p.FillRoundedRect({0, 2, 640, 42}, 21, Paint::Solid(Color::Hex(0x7A4A2A, 0.22f)));
            p.FillRoundedRect({3, 4, 634, 36}, 18, Paint::Solid(Color::Hex(0xF1E2C6)));
            return;
        }
        p.FillRoundedRect({3, 4, 634, 36}, 18, Paint::Linear({0, 0}, from, {640, 0}, to));
        p.FillRoundedRect({14, 9, 612, 9}, 4.5f, Paint::Solid(WithAlpha(kWhite, 0.45f)));
    });
}

} // namespace

void DrawPanelArt(ArtBook& book, const std::shared_ptr<PieceShelf>& shelf) {
    // Each sprite is drawn on its own (the charts and the banner take most of the time), so they
    // are drawn side by side.
    ButtonSprites& b = book.buttons;
    std::vector<std::future<void>> jobs;
    auto job = [&jobs](auto draw) { jobs.push_back(std::async(std::launch::async, std::move(draw))); };
    // The jobs run at the same time without a lock because no two of them assign the same element
    // or member; a new job must keep to that.
    job([&] { b.skinToggleSunset[kSkinDefault] = SunsetFace("button_skin_default_sunset", false); });
    job([&] { b.skinToggleSunset[kSkinCat] = SunsetFace("button_skin_cat_sunset", true); });
    job([&] { b.skinToggleBg = TogglePlate("skin_toggle_bg", Color::Hex(0xFFF6E0), Color::Hex(0xFFB347), true); });
    job([&] { b.skinToggleBgSunset = TogglePlate("skin_toggle_bg_sunset", Color::Hex(0x5A2E78), Color::Hex(0xFF9A6A), false); });
    job([&] { book.levelChart[kSkinDefault] = LevelChart(shelf, kSkinDefault); });
    job([&] { book.levelChart[kSkinCat] = LevelChart(shelf, kSkinCat); });
    job([&] { book.banner = Banner(shelf); });
    job([&] { book.barTrack = Bar("bar_track", {}, {}, true); });
    job([&] { book.barFillBest = Bar("bar_fill_best", Color::Hex(0xF7C873), Color::Hex(0xE89A3C), false); });
    job([&] { book.barFillCurrent = Bar("bar_fill_current", Color::Hex(0xFF8A65), Color::Hex(0xD0452B), false); });
    // get() passes on an exception from a job. The jobs refer to this call's arguments and locals,
    // and the remaining futures still wait for theirs when the vector is destroyed.
    for (auto& j : jobs) j.get();
}

} // namespace mb::art
