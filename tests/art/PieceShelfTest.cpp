// Pictures that wait for their first draw: packed pictures come back exactly, and the piece
// faces are drawn when they may soon be shown, every one with its own pixels however it waited.
#include "scenes/art/Brush.h"
#include "scenes/art/PackedPixels.h"
#include "scenes/art/PieceArt.h"
#include "scenes/art/PieceShelf.h"

#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace mb::art {
namespace {

using render::RgbaImage;

// Follows a piece picture from drawing to texture and compares it pixel for pixel with a fresh
// draw. PackedPixels must give back what it was given, Bake's sprites wait without plain pixels
// until asked, and a PieceShelf keeps drawn faces until a sprite's texture takes them. Showing a
// face through Upload or image() also makes the shelf draw others ahead, so the tests call Settle
// before checking what such work left behind. Uploads go to a small headless renderer under SDL's
// dummy video driver, which needs no display.
std::unique_ptr<render::Renderer> Headless() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    return render::Renderer::CreateHeadless(64, 64);
}

TEST(PackedPixels, PicturesComeBackExactlyAndSmall) {
    // Width and height differ so that swapped sides would show, and alpha runs 255, 254, 253 so
    // that a lost alpha channel would too. The largest values, x * 80 = 160 and y * 50 = 200,
    // still fit a byte.
    RgbaImage odd(3, 5);
    for (int y = 0; y < odd.height(); ++y)
        for (int x = 0; x < odd.width(); ++x)
            odd.Set(x, y, {static_cast<uint8_t>(x * 80), static_cast<uint8_t>(y * 50), 7, static_cast<uint8_t>(255 - x)});
    const RgbaImage piece = DrawPieceImage(kSkinCat, 6, kFaceShocked);
    for (const RgbaImage* image : std::vector<const RgbaImage*>{&odd, &piece}) {
        const PackedPixels packed = PackedPixels::Pack(*image);
        ASSERT_FALSE(packed.empty());
        EXPECT_EQ(packed.width(), image->width());
        EXPECT_EQ(packed.height(), image->height());
        EXPECT_TRUE(packed.Unpack() == *image);
    }
    // The point of packing: a piece waits in a small share of its size.
    EXPECT_LT(PackedPixels::Pack(piece).size(), static_cast<size_t>(kPieceSize * kPieceSize * 4 / 4));
    // Nothing packs to nothing, and a default PackedPixels unpacks to an empty picture instead of
    // failing.
    EXPECT_TRUE(PackedPixels::Pack(RgbaImage()).empty());
    EXPECT_TRUE(PackedPixels().Unpack().empty());
}

TEST(Bake, AWaitingSpriteHoldsNoPixelsYetKnowsItsLookAndDrawsAlikeEveryTime) {
    // The rectangle covers the whole 40 by 30 picture, so the texture must report itself opaque.
    const auto opaqueDraw = [](Painter& p) { p.FillRect({0, 0, 40, 30}, Paint::Solid(Color::Hex(0x3366CC))); };
    // The circle spans x 8 to 32 and y 3 to 27, which leaves the corners clear, so this one must
    // not be opaque.
    const auto roundDraw = [](Painter& p) { p.FillCircle({20, 15}, 12, Paint::Solid(Color::Hex(0xCC6633))); };
    // The two flags are expected results: opaque is checked after the upload, waitsPacked before
    // it. The draw function is kept beside the sprite so the loop can make the expected picture by
    // itself.
    struct Case {
        const char* name;
        SpritePtr sprite;
        std::function<void(Painter&)> draw;
        bool opaque;
        bool waitsPacked;
    } cases[] = {
        {"opaque", Bake("test_opaque", 40, 30, 100, opaqueDraw), opaqueDraw, true, true},
        {"round", Bake("test_round", 40, 30, 100, roundDraw), roundDraw, false, true},
        {"shown at once", BakeShownAtOnce("test_first", 40, 30, 100, roundDraw), roundDraw, false, false},
    };
    auto renderer = Headless();
    ASSERT_NE(renderer, nullptr);
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<render::Texture>& texture = c.sprite->texture;
        EXPECT_EQ(texture->holdsPixels(), !c.waitsPacked);
        EXPECT_EQ(texture->width(), 40);
        EXPECT_EQ(texture->height(), 30);
        const RgbaImage drawn = BakePixels(40, 30, 0, c.draw);
        ASSERT_NE(texture->Upload(*renderer), nullptr);
        EXPECT_FALSE(texture->holdsPixels()) << "the renderer's copy is the only one";
        EXPECT_EQ(texture->opaque(), c.opaque);
        EXPECT_TRUE(texture->image() == drawn) << "unpacked or drawn again, the same picture";
        // A second read must not depend on anything the first one used up.
        EXPECT_TRUE(texture->image() == drawn);
    }
}

struct FaceId {
    Skin skin;
    int level;
    Face face;
};

// Gives every level the size DrawPieceImage uses when none is passed, so shelf pictures and
// expected ones can be compared directly.
std::shared_ptr<PieceShelf> FullSizeShelf() {
    PieceSizes sizes;
    sizes.fill(kPieceSize);
    return std::make_shared<PieceShelf>(sizes);
}

TEST(PieceShelf, EveryFaceGetsItsOwnPixelsHoweverItWaited) {
    auto shelf = FullSizeShelf();
    // One face for each way of arriving: drawn on the spot with the last flag false, the same with
    // it true, drawn ahead, and not asked for before its sprite is made.
    const FaceId kept{kSkinDefault, 2, kFaceDefault}, packed{kSkinDefault, 3, kFaceShocked},
        ahead{kSkinCat, 9, kFaceShocked}, never{kSkinCat, 10, kFaceDefault};
    shelf->DrawHere(kept.skin, kept.level, kept.face, false);
    shelf->DrawHere(packed.skin, packed.level, packed.face, true);
    shelf->DrawAhead(ahead.skin, ahead.level, ahead.face);
    // Without this wait the face drawn ahead might not be ready, and its case would be no
    // different from the one nobody drew.
    shelf->Settle();
    std::vector<SpritePtr> sprites;
    std::vector<RgbaImage> drawn;
    for (const FaceId& f : {kept, packed, ahead, never}) {
        sprites.push_back(shelf->MakeSprite(f.skin, f.level, f.face));
        drawn.push_back(DrawPieceImage(f.skin, f.level, f.face));
        EXPECT_EQ(sprites.back()->name, PieceName(f.skin, f.level, f.face));
        EXPECT_FALSE(sprites.back()->texture->holdsPixels());
    }
    // The second renderer has none of the first one's copies: every face is drawn anew, alike.
    for (int round = 0; round < 2; ++round) {
        // The renderer dies at the end of its round while the sprites live on, so a texture must
        // outlive a renderer it was uploaded to and still work with the next.
        auto renderer = Headless();
        ASSERT_NE(renderer, nullptr);
        for (size_t i = 0; i < sprites.size(); ++i) {
            SCOPED_TRACE(sprites[i]->name + " round " + std::to_string(round));
            // A face nobody drew is drawn when its texture asks: never missing.
            ASSERT_NE(sprites[i]->texture->Upload(*renderer), nullptr);
            EXPECT_TRUE(sprites[i]->texture->image() == drawn[i]);
        }
    }
    for (const FaceId& f : {kept, packed, ahead, never})
        EXPECT_FALSE(shelf->Holds(f.skin, f.level, f.face)) << "handed over, not kept twice";
}

TEST(PieceShelf, AFaceShownForTheFirstTimeBringsItsLevelTheNextTwoAndItsSkinsDealtLevelsAhead) {
    auto shelf = FullSizeShelf();
    const SpritePtr five = shelf->MakeSprite(kSkinCat, 5, kFaceDefault);
    // The result is dropped on purpose: asking for the picture counts as showing the face, and
    // that starts the drawing ahead.
    five->texture->image();
    shelf->Settle();
    const auto held = [&shelf](Skin skin, int level, Face face) { return shelf->Holds(skin, level, face); };
    EXPECT_FALSE(held(kSkinCat, 5, kFaceDefault)) << "its texture has it";
    // Level 5 is the shown one, 6 and 7 are the next two, and 0 to 4 are the dealt levels.
    for (int level : {5, 6, 7, 0, 1, 2, 3, 4})
        for (Face face : {kFaceDefault, kFaceShocked}) {
            // The shown face itself went to its texture and was checked above; only its shocked
            // twin waits on the shelf.
            if (level == 5 && face == kFaceDefault) continue;
            EXPECT_TRUE(held(kSkinCat, level, face)) << "level " << level << " face " << face;
        }
    for (int level : {8, 9, 10}) EXPECT_FALSE(held(kSkinCat, level, kFaceDefault)) << "level " << level;
    for (int level = 0; level < kLevelCount; ++level) EXPECT_FALSE(held(kSkinDefault, level, kFaceDefault)) << "the other skin waits";

    // A lower level shown later brings what is missing only: a face its texture took is not drawn again.
    shelf->Forget(kSkinCat, 4, kFaceDefault);
    // Level 3 asks for itself, for 4 and 5, and for the dealt levels. Of the default faces checked
    // below, only the forgotten 4 is missing: the textures of the sprites for 5 and 3 have taken
    // theirs.
    const SpritePtr three = shelf->MakeSprite(kSkinCat, 3, kFaceDefault);
    three->texture->image();
    shelf->Settle();
    EXPECT_TRUE(held(kSkinCat, 4, kFaceDefault));
    EXPECT_FALSE(held(kSkinCat, 5, kFaceDefault));
    EXPECT_FALSE(held(kSkinCat, 3, kFaceDefault));
}

TEST(PieceShelf, CopiesLeaveAFaceWaitingAndForgetLetsItGo) {
    auto shelf = FullSizeShelf();
    shelf->DrawHere(kSkinDefault, 8, kFaceDefault, true);
    const RgbaImage drawn = DrawPieceImage(kSkinDefault, 8, kFaceDefault);
    // Copy reads without taking, unlike a sprite's texture, so the face must still be held
    // afterwards.
    EXPECT_TRUE(shelf->Copy(kSkinDefault, 8, kFaceDefault, kPieceSize) == drawn);
    EXPECT_TRUE(shelf->Holds(kSkinDefault, 8, kFaceDefault));
    shelf->Forget(kSkinDefault, 8, kFaceDefault);
    EXPECT_FALSE(shelf->Holds(kSkinDefault, 8, kFaceDefault));
    EXPECT_TRUE(shelf->Copy(kSkinDefault, 8, kFaceDefault, kPieceSize) == drawn) << "drawn for the copy";
    EXPECT_FALSE(shelf->Holds(kSkinDefault, 8, kFaceDefault)) << "and not kept";
}

TEST(PieceShelf, AResizedLevelIsDrawnAtItsNewSizeAndItsShownFacesAgainAhead) {
    auto shelf = FullSizeShelf();
    // Kept to the end of the test because its world size is the measure for the resized sprite.
    const SpritePtr old = shelf->MakeSprite(kSkinCat, 5, kFaceDefault);
    old->texture->image();   // shown: brings its shocked face ahead
    shelf->Settle();
    ASSERT_TRUE(shelf->Holds(kSkinCat, 5, kFaceShocked));

    // The result tells whether the size changed. A change drops the level's waiting faces and
    // draws the already shown ones again, here the default face but not the shocked one.
    EXPECT_TRUE(shelf->Resize(5, 100));
    EXPECT_FALSE(shelf->Resize(5, 100)) << "already that size";
    shelf->Settle();
    EXPECT_TRUE(shelf->Holds(kSkinCat, 5, kFaceDefault)) << "a shown face is drawn again ahead";
    EXPECT_FALSE(shelf->Holds(kSkinCat, 5, kFaceShocked)) << "a waiting face of the old size is let go";

    const SpritePtr fresh = shelf->MakeSprite(kSkinCat, 5, kFaceDefault);
    EXPECT_EQ(fresh->texture->width(), 100);
    // Fewer pixels must cover the same world size, so the sprite's pixel density has to shrink
    // along with its picture.
    EXPECT_FLOAT_EQ(fresh->worldSize().x, old->worldSize().x) << "the same circle in the world";
    EXPECT_TRUE(fresh->texture->image() == DrawPieceImage(kSkinCat, 5, kFaceDefault, 100));
    EXPECT_FALSE(shelf->Holds(kSkinCat, 5, kFaceDefault)) << "handed over";

    // A face being drawn when its level is resized ends at the new size, or not at all.
    shelf->DrawAhead(kSkinDefault, 3, kFaceShocked);
    // There is deliberately no Settle before this call, so the drawing may be waiting, running or
    // finished when the size changes.
    shelf->Resize(3, 64);
    shelf->Settle();
    // Either outcome is allowed, so only the pixels of a face that is held are checked; one left
    // at the old size would fail.
    if (shelf->Holds(kSkinDefault, 3, kFaceShocked)) {
        EXPECT_TRUE(shelf->Copy(kSkinDefault, 3, kFaceShocked, 64) == DrawPieceImage(kSkinDefault, 3, kFaceShocked, 64));
    }

    // A copy of another size than the kept face is drawn at its own size, not resized.
    shelf->DrawHere(kSkinDefault, 3, kFaceDefault, true);
    // Level 3 is kept at 64 now. The copies at 90 and 40 try a larger and a smaller size, where
    // scaled pixels would differ from a fresh draw.
    EXPECT_TRUE(shelf->Copy(kSkinDefault, 3, kFaceDefault, 64) == DrawPieceImage(kSkinDefault, 3, kFaceDefault, 64));
    EXPECT_TRUE(shelf->Copy(kSkinDefault, 3, kFaceDefault, 90) == DrawPieceImage(kSkinDefault, 3, kFaceDefault, 90));
    EXPECT_TRUE(shelf->Copy(kSkinDefault, 3, kFaceDefault, 40) == DrawPieceImage(kSkinDefault, 3, kFaceDefault, 40));
}

} // namespace
} // namespace mb::art
