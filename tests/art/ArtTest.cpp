// The art book: every sprite is drawn, sized and placed as the scenes expect, pieces are round and
// tell their levels, faces and skins apart, and drawing is deterministic.
#include "scenes/art/Art.h"

#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace mb::art {
namespace {

using render::Rgba8;
using render::RgbaImage;

struct Expected {
    std::string name;
    SpritePtr sprite;
    int width, height;
    float pixelsPerUnit;
    float minOpaqueShare;   // share of pixels above alpha 16
};

std::vector<Expected> SceneryTable(const ArtBook& a) {
    const ButtonSprites& b = a.buttons;
    return {
        {"bg", a.bg, 360, 640, 360 / 10.8f, 0.99f},
        {"bgSunset", a.bgSunset, 360, 640, 360 / 10.8f, 0.99f},
        {"bgCat", a.bgCat, 360, 640, 360 / 10.8f, 0.99f},
        {"box", a.box, 320, 400, 40, 0.8f},
        {"boxSunset", a.boxSunset, 320, 400, 40, 0.8f},
        {"boxFrame", a.boxFrame, 320, 400, 40, 0.08f},
        {"boxFrameSunset", a.boxFrameSunset, 320, 400, 40, 0.08f},
        {"floor", a.floor, 400, 48, 40, 0.8f},
        {"floorCat", a.floorCat, 400, 48, 40, 0.8f},
        {"dangerLine", a.dangerLine, 400, 12, 40, 0.3f},
        {"guideLine", a.guideLine, 16, 512, 40, 0.05f},
        {"mergeSpark", a.mergeSpark, 128, 128, 100, 0.2f},
        {"mergeDot", a.mergeDot, 32, 32, 100, 0.3f},
        {"start", b.start, 128, 128, 100, 0.6f},
        {"pause", b.pause, 128, 128, 100, 0.6f},
        {"pauseSunset", b.pauseSunset, 128, 128, 100, 0.6f},
        {"bomb", b.bomb, 128, 128, 100, 0.6f},
        {"restart", b.restart, 128, 128, 100, 0.6f},
        {"share", b.share, 128, 128, 100, 0.6f},
        {"ranking", b.ranking, 128, 128, 100, 0.6f},
        {"close", b.close, 128, 128, 100, 0.6f},
        {"skinToggle0", b.skinToggle[kSkinDefault], 128, 128, 100, 0.6f},
        {"skinToggle1", b.skinToggle[kSkinCat], 128, 128, 100, 0.6f},
        {"panel", a.panel, 96, 96, 100, 0.8f},
        {"scoreBg", a.scoreBg, 240, 80, 100, 0.7f},
        {"nextBubbleBg", a.nextBubbleBg, 128, 128, 100, 0.6f},
        {"bombIcon", a.bombIcon, 128, 128, 100, 0.3f},
    };
}

std::vector<Expected> FullTable(const ArtBook& a) {
    std::vector<Expected> all = SceneryTable(a);
    for (int skin = 0; skin < kSkinCount; ++skin)
        for (int level = 0; level < kLevelCount; ++level)
            for (int face = 0; face < kFaceCount; ++face)
                all.push_back({"piece " + std::to_string(skin) + "/" + std::to_string(level) + "/" + std::to_string(face),
                               a.pieces[skin][level][face], kPieceSize, kPieceSize, kPiecePixelsPerUnit, 0.5f});
    return all;
}

const RgbaImage& Pixels(const SpritePtr& s) { return s->texture->image(); }

// Mean colour of the clearly opaque pixels, 0 to 1 per channel.
Color MeanColor(const RgbaImage& image) {
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            Rgba8 p = image.At(x, y);
            if (p.a < 200) continue;
            r += p.r, g += p.g, b += p.b, ++n;
        }
    if (n == 0) return Color::Clear();
    return {static_cast<float>(r / n / 255), static_cast<float>(g / n / 255), static_cast<float>(b / n / 255), 1};
}

float ColorDistance(Color a, Color b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

int DifferingPixels(const RgbaImage& a, const RgbaImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            Rgba8 p = a.At(x, y), q = b.At(x, y);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) + std::abs(p.a - q.a) > 24) ++n;
        }
    return n;
}

TEST(ArtBook, EverySpriteIsDrawnAtItsSizeAndScale) {
    for (const Expected& e : FullTable(Art())) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(e.sprite);
        ASSERT_TRUE(e.sprite->texture);
        EXPECT_EQ(e.sprite->texture->width(), e.width);
        EXPECT_EQ(e.sprite->texture->height(), e.height);
        EXPECT_FLOAT_EQ(e.sprite->pixelsPerUnit, e.pixelsPerUnit);
        int area = e.width * e.height;
        EXPECT_GE(Pixels(e.sprite).CountOpaque(16), static_cast<int>(area * e.minOpaqueShare));
    }
}

TEST(ArtBook, PivotsAndBordersSuitTheirUse) {
    const ArtBook& a = Art();
    EXPECT_EQ(a.pieces[kSkinCat][3][kFaceDefault]->pivot, (Vec2{0.5f, 0.5f}));
    EXPECT_FLOAT_EQ(a.pieces[kSkinDefault][0][kFaceDefault]->worldSize().x, 2.0f);   // radius 1 unit
    EXPECT_EQ(a.floor->pivot, (Vec2{0.5f, 1.0f}));
    EXPECT_EQ(a.guideLine->pivot, (Vec2{0.5f, 1.0f}));
    // The panel stretches: its border leaves a middle to stretch on both axes.
    const auto& border = a.panel->border;
    EXPECT_FALSE(border.empty());
    EXPECT_LT(border.left + border.right, a.panel->texture->width());
    EXPECT_LT(border.top + border.bottom, a.panel->texture->height());
    // Day and sunset twins sit on top of each other, so they must match in size.
    for (auto [day, sunset] : {std::pair{a.bg, a.bgSunset}, {a.box, a.boxSunset}, {a.boxFrame, a.boxFrameSunset}}) {
        EXPECT_EQ(day->worldSize(), sunset->worldSize());
        EXPECT_GT(DifferingPixels(Pixels(day), Pixels(sunset)), day->texture->width() * day->texture->height() / 20);
    }
    EXPECT_EQ(a.box->worldSize(), a.boxFrame->worldSize());
}

TEST(ArtBook, PiecesAreRoundWithTransparentCorners) {
    const ArtBook& a = Art();
    const float half = kPieceSize / 2.0f;
    for (int skin = 0; skin < kSkinCount; ++skin)
        for (int level = 0; level < kLevelCount; ++level)
            for (int face = 0; face < kFaceCount; ++face) {
                SCOPED_TRACE(testing::Message() << "skin " << skin << " level " << level << " face " << face);
                const RgbaImage& img = Pixels(a.pieces[skin][level][face]);
                int outside = 0;
                for (int y = 0; y < img.height(); ++y)
                    for (int x = 0; x < img.width(); ++x) {
                        float d = std::hypot(x + 0.5f - half, y + 0.5f - half);
                        if (d > half + 0.5f && img.At(x, y).a > 0) ++outside;
                    }
                EXPECT_EQ(outside, 0);
                EXPECT_EQ(img.At(static_cast<int>(half), static_cast<int>(half)).a, 255);
                // The body reaches most of the way out on the sides and the bottom.
                EXPECT_EQ(img.At(static_cast<int>(half * 0.25f), static_cast<int>(half)).a, 255);
                EXPECT_EQ(img.At(static_cast<int>(half), static_cast<int>(half * 1.75f)).a, 255);
            }
}

TEST(ArtBook, EachLevelHasItsOwnColour) {
    const ArtBook& a = Art();
    for (int skin = 0; skin < kSkinCount; ++skin) {
        std::vector<Color> means;
        for (int level = 0; level < kLevelCount; ++level) means.push_back(MeanColor(Pixels(a.pieces[skin][level][kFaceDefault])));
        for (int i = 0; i < kLevelCount; ++i)
            for (int j = i + 1; j < kLevelCount; ++j)
                EXPECT_GT(ColorDistance(means[i], means[j]), 0.06f) << "skin " << skin << " levels " << i << " and " << j;
    }
}

TEST(ArtBook, FacesAndSkinsLookDifferent) {
    const ArtBook& a = Art();
    const int area = kPieceSize * kPieceSize;
    for (int level = 0; level < kLevelCount; ++level) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        for (int skin = 0; skin < kSkinCount; ++skin) {
            int faceChange = DifferingPixels(Pixels(a.pieces[skin][level][kFaceDefault]), Pixels(a.pieces[skin][level][kFaceShocked]));
            EXPECT_GT(faceChange, area / 100) << "skin " << skin;
            // Only the face changes: the body and its colour stay.
            EXPECT_LT(faceChange, area / 4) << "skin " << skin;
        }
        for (int face = 0; face < kFaceCount; ++face)
            EXPECT_GT(DifferingPixels(Pixels(a.pieces[kSkinDefault][level][face]), Pixels(a.pieces[kSkinCat][level][face])), area / 10);
    }
}

TEST(ArtBook, IsDrawnOnceAndTheSameEveryTime) {
    EXPECT_EQ(&Art(), &Art());
    EXPECT_EQ(Art().bg.get(), Art().bg.get());
    ArtBook fresh = BuildArtBook();
    std::vector<Expected> shared = FullTable(Art()), again = FullTable(fresh);
    ASSERT_EQ(shared.size(), again.size());
    for (size_t i = 0; i < shared.size(); ++i) {
        SCOPED_TRACE(shared[i].name);
        EXPECT_NE(shared[i].sprite.get(), again[i].sprite.get());
        EXPECT_TRUE(Pixels(shared[i].sprite) == Pixels(again[i].sprite));
    }
}

TEST(ArtBook, SpritesLeaveTheirPixelsToTheRendererAndDrawThemAgainAlikeForTheNext) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const ArtBook& a = Art();
    // A piece, scenery, a thin sprite drawn large and shrunk, and sprites drawn from other sprites.
    const std::vector<std::pair<std::string, SpritePtr>> sprites{
        {"piece", a.pieces[1][4][0]}, {"box", a.box}, {"bg", a.bg}, {"guideLine", a.guideLine},
        {"button", a.buttons.start}, {"levelChart", a.levelChart[kSkinCat]}, {"banner", a.banner}};
    std::vector<RgbaImage> drawn;
    for (const auto& [name, sprite] : sprites) drawn.push_back(sprite->texture->image());
    for (int round = 0; round < 2; ++round) {
        // The second renderer has none of the first one's copies: every upload needs the pixels again.
        std::unique_ptr<render::Renderer> renderer = render::Renderer::CreateHeadless(64, 64);
        ASSERT_NE(renderer, nullptr);
        for (size_t i = 0; i < sprites.size(); ++i) {
            SCOPED_TRACE(sprites[i].first + " round " + std::to_string(round));
            const std::shared_ptr<render::Texture>& texture = sprites[i].second->texture;
            ASSERT_NE(texture->Upload(*renderer), nullptr);
            EXPECT_FALSE(texture->holdsPixels()) << "the renderer's copy is the only one";
            EXPECT_TRUE(texture->image() == drawn[i]) << "a redraw gives the same picture";
        }
    }
}

TEST(ArtBook, OnlyTheFullPicturesAreOpaque) {
    const ArtBook& a = Art();
    for (const SpritePtr& s : {a.bg, a.bgSunset, a.bgCat}) EXPECT_TRUE(s->texture->opaque()) << s->name;
    for (const SpritePtr& s : {a.boxFrame, a.pieces[0][0][0], a.buttons.start, a.panel}) EXPECT_FALSE(s->texture->opaque()) << s->name;
}

} // namespace
} // namespace mb::art
