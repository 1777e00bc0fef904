// The game's art book: every sprite the scenes dress themselves with, drawn by our own code with the
// software painter the first time it is asked for (never per frame). Each sprite is drawn at its own
// pixel size and waits packed (the first screen's as drawn); its texture uploads on first draw and
// then leaves its pixels to the renderer. A piece face is drawn only when it may soon be shown
// (see PieceShelf.h), so most of the 44 are never drawn in a run.
//
// Sizes: a piece sprite is a circle of radius 1 world unit at scale 1 (its texture's side over
// half of it in pixels per unit); a scene scales it by the level's radius. Each level's faces are
// drawn at the pixel size the scenes show them at (SetPieceSizes), kPieceSize until told.
// Everything else keeps its own pixel size at the pixels-per-unit given beside each field. All
// pivots are centred unless noted.
#pragma once

#include "platform/render/Texture.h"

#include <array>
#include <memory>

namespace mb::art {

using SpritePtr = std::shared_ptr<render::Sprite>;

/// The two face sets: index 0 the default animals, 1 the cats.
enum Skin : int { kSkinDefault = 0, kSkinCat = 1 };
/// The two drawn faces; the merged face reuses the shocked one.
enum Face : int { kFaceDefault = 0, kFaceShocked = 1 };

inline constexpr int kSkinCount = 2;
inline constexpr int kFaceCount = 2;
inline constexpr int kLevelCount = 11;
inline constexpr int kPieceSize = 256;
inline constexpr float kPiecePixelsPerUnit = kPieceSize / 2.0f;
/// The sizes a face may be drawn at, in pixels square.
inline constexpr int kPieceSizeMin = 8, kPieceSizeMax = 1024;
using PieceSizes = std::array<int, kLevelCount>;
/// Where a piece's round body ends, as a share of the sprite's radius; ears and manes reach 0.99.
inline constexpr float kPieceBodyRadius = 0.845f;

/// Round icon buttons, 128 px at 100 px per unit.
struct ButtonSprites {
    SpritePtr start, pause, pauseSunset, bomb, restart, share, ranking, close;
    /// The skin toggle: [0] shown with the default skin, [1] with the cat skin.
    std::array<SpritePtr, kSkinCount> skinToggle;
    /// The same two faces in the sunset look (faded in over the day faces).
    std::array<SpritePtr, kSkinCount> skinToggleSunset;
    /// The plate behind the toggle, day and sunset, 160 px at 100 px per unit.
    SpritePtr skinToggleBg, skinToggleBgSunset;
};

class PieceShelf;

struct ArtBook {
    /// pieces[skin][level][face]: a circle of radius 1 unit, drawn at its level's size.
    std::array<std::array<std::array<SpritePtr, kFaceCount>, kLevelCount>, kSkinCount> pieces;

    /// Backgrounds, 360 × 640 px covering 10.8 × 19.2 units; bgCat is the cat skin's picture.
    SpritePtr bg, bgSunset, bgCat;
    /// The inside of the box, 320 × 400 px covering 8 × 10 units.
    SpritePtr box, boxSunset;
    /// The box walls (open at the top), the same size and place as the box.
    SpritePtr boxFrame, boxFrameSunset;
    /// The floor strip under the box, 400 × 48 px (10 × 1.2 units), pivot at its top centre.
    SpritePtr floor, floorCat;
    /// The dashed danger line, 400 × 12 px (10 × 0.3 units).
    SpritePtr dangerLine;
    /// The soft dotted vertical guide line, 16 × 512 px (0.4 × 12.8 units), pivot at its top centre.
    SpritePtr guideLine;
    /// Merge effect: a star burst (128 px, 1.28 units) and a small round particle (32 px).
    SpritePtr mergeSpark, mergeDot;
    /// Play-screen buttons.
    ButtonSprites buttons;
    /// A rounded panel, 96 × 96 px with a 32 px nine-slice border, 100 px per unit.
    SpritePtr panel;
    /// Backgrounds of the best score (a 240 × 80 px pill) and of the next-piece picture (128 px round).
    SpritePtr scoreBg, nextBubbleBg;
    /// The bomb item's icon, 128 px at 100 px per unit.
    SpritePtr bombIcon;
    /// The level chart of each skin: the eleven faces in level order on a pill, 1040 × 130 px
    /// at 100 px per unit (10.4 × 1.3 units).
    std::array<SpritePtr, kSkinCount> levelChart;
    /// The game-over panel's promotional banner, 760 × 170 px (a ribbon with a few pieces).
    SpritePtr banner;
    /// The game-over panel's bars, 640 × 44 px: the track, the best score's fill, this game's fill.
    SpritePtr barTrack, barFillBest, barFillCurrent;

    /// Where the piece faces wait between their drawing and their upload.
    std::shared_ptr<PieceShelf> shelf;
};

/// The shared art book, drawn on first use; main thread only for the first call.
const ArtBook& Art();

/// Draws a fresh, independent art book (the tests and the preview tool compare and show it).
ArtBook BuildArtBook();

/// The pixel size each level's faces (both skins) are drawn at from now on, clamped to
/// kPieceSizeMin..kPieceSizeMax. In the shared book a level whose size changes gets a new texture
/// on each of its sprites, which keep their world size; its faces already shown are drawn again
/// ahead at the new size. Main thread.
void SetPieceSizes(const PieceSizes& pixels);
/// The sizes the faces are drawn at now.
PieceSizes CurrentPieceSizes();

} // namespace mb::art
