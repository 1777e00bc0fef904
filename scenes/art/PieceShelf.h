// The piece faces between their drawing and their textures' first upload. A run shows only a
// few of the 44 faces, so a face is drawn when it may soon be shown rather than all at start,
// at the size its level is shown at:
// the default skin's dealt levels while the game starts, and, when a face is first shown, both
// faces of its level and of the next levels up (and the dealt levels of its skin) on workers,
// so that a merge finds its result drawn. Faces wait packed (see PackedPixels) but for the few
// the first deal shows. A face nobody drew ahead is drawn when its texture asks. Internal to
// the art library.
#pragma once

#include "scenes/art/Art.h"
#include "scenes/art/PackedPixels.h"

#include <array>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

namespace mb::art {

/// The levels the game deals (0 to 4 from the first deal, and 7 every so many deals): each can
/// be shown with no smaller piece before it.
inline constexpr std::array<int, 6> kDealtLevels{0, 1, 2, 3, 4, 7};
inline constexpr int kFirstDealtLevels = 5;
/// How many levels above a face shown for the first time are drawn ahead.
inline constexpr int kLevelsAhead = 2;

class PieceShelf : public std::enable_shared_from_this<PieceShelf> {
public:
    explicit PieceShelf(const PieceSizes& sizes);
    ~PieceShelf();
    PieceShelf(const PieceShelf&) = delete;
    PieceShelf& operator=(const PieceShelf&) = delete;

    /// A face's sprite at its level's size now: its texture has no pixels until it is first drawn
    /// or read, and then takes them from the shelf.
    SpritePtr MakeSprite(Skin skin, int level, Face face);
    /// Draws `level`'s faces at `size` pixels from now on (clamped); false when that is their size
    /// already. Kept faces of the old size are dropped and faces already shown are drawn again
    /// ahead: their sprites need new textures (MakeSprite) to show it.
    bool Resize(int level, int size);
    int SizeOf(int level) const;
    /// Draws a face on this thread and keeps it for its texture, as drawn or packed; nothing when
    /// it is kept, being drawn or was taken already.
    void DrawHere(Skin skin, int level, Face face, bool packed);
    /// Draws a face on a worker and keeps it packed, with the same exceptions.
    void DrawAhead(Skin skin, int level, Face face);
    /// A copy for a picture made from a face (the charts, the banner), `size` pixels across: a
    /// kept face of that size is copied (one being drawn is waited for); otherwise the face is
    /// drawn at `size` and not kept. Either way the same pixels.
    render::RgbaImage Copy(Skin skin, int level, Face face, int size);
    /// Drops a kept face that its texture has not taken.
    void Forget(Skin skin, int level, Face face);
    /// Whether the face's pixels wait here now.
    bool Holds(Skin skin, int level, Face face) const;
    /// Waits until no face is being drawn ahead.
    void Settle();

private:
    enum class State { kEmpty, kDrawing, kKept };
    struct Cell {
        State state = State::kEmpty;
        bool taken = false;   // its texture has had its first pixels
        render::RgbaImage pixels;   // kept as drawn, or
        PackedPixels packed;        // kept packed
    };
    static constexpr int kCells = kSkinCount * kLevelCount * kFaceCount;

    /// What a texture of `size` gets: the kept pixels (waited for while being drawn) when they
    /// are that size, else a drawing made now.
    render::RgbaImage Take(Skin skin, int level, Face face, int size);
    Cell& At(Skin skin, int level, Face face) { return cells_[static_cast<size_t>(Index(skin, level, face))]; }
    const Cell& At(Skin skin, int level, Face face) const { return cells_[static_cast<size_t>(Index(skin, level, face))]; }
    static int Index(Skin skin, int level, Face face);
    int SizeLocked(int level) const;
    // Both faces of `level` and the levels ahead of it, and the skin's dealt levels once; the lock held.
    void BringAheadLocked(Skin skin, int level);
    void StartLocked(Skin skin, int level, Face face);
    void Keep(Skin skin, int level, Face face, render::RgbaImage pixels, bool packed);

    mutable std::mutex mutex_;
    std::condition_variable drawn_;
    std::array<Cell, kCells> cells_;
    std::array<bool, kSkinCount> skinShown_{};
    PieceSizes sizes_{};
    std::vector<std::future<void>> workers_;
};

} // namespace mb::art
