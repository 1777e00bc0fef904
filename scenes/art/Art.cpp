// The art book: draws every sprite once, on first use; the pieces when they may soon be shown.
#include "scenes/art/Art.h"

#include "scenes/art/PanelArt.h"
#include "scenes/art/PieceArt.h"
#include "scenes/art/PieceShelf.h"
#include "scenes/art/SceneryArt.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace mb::art {

namespace {

struct FaceId {
    Skin skin;
    int level;
    Face face;
    bool packed;
};

// The sizes books are made with, and whether the shared book has been asked for (it takes them then).
std::mutex gSizesMutex;
PieceSizes gSizes = [] {
    PieceSizes sizes;
    sizes.fill(kPieceSize);
    return sizes;
}();
std::atomic<bool> gSharedAsked{false};

} // namespace

PieceSizes CurrentPieceSizes() {
    std::lock_guard lock(gSizesMutex);
    return gSizes;
}

void SetPieceSizes(const PieceSizes& pixels) {
    {
        std::lock_guard lock(gSizesMutex);
        for (size_t level = 0; level < gSizes.size(); ++level) gSizes[level] = std::clamp(pixels[level], kPieceSizeMin, kPieceSizeMax);
    }
    if (!gSharedAsked) return;
    // Waits for a book being made with the old sizes.
    const ArtBook& book = Art();
    const PieceSizes sizes = CurrentPieceSizes();
    for (int level = 0; level < kLevelCount; ++level) {
        if (!book.shelf->Resize(level, sizes[static_cast<size_t>(level)])) continue;
        for (int skin = 0; skin < kSkinCount; ++skin)
            for (int face = 0; face < kFaceCount; ++face) {
                // The sprite stays (scenes hold it and compare it); its picture is replaced.
                render::Sprite& sprite = *book.pieces[skin][level][face];
                const SpritePtr fresh = book.shelf->MakeSprite(static_cast<Skin>(skin), level, static_cast<Face>(face));
                sprite.texture = fresh->texture;
                sprite.pixelsPerUnit = fresh->pixelsPerUnit;
            }
    }
}

ArtBook BuildArtBook() {
    ArtBook book;
    auto shelf = std::make_shared<PieceShelf>(CurrentPieceSizes());
    book.shelf = shelf;
    for (int skin = 0; skin < kSkinCount; ++skin)
        for (int level = 0; level < kLevelCount; ++level)
            for (int face = 0; face < kFaceCount; ++face)
                book.pieces[skin][level][face] = shelf->MakeSprite(static_cast<Skin>(skin), level, static_cast<Face>(face));

    // At start only the default skin's dealt levels (both faces) can be shown, and the first
    // deals show the default faces of the levels dealt from the start (the others wait packed).
    // The charts and the banner draw the other faces they show at their own small size. The rest
    // wait until a shown face brings them ahead (see PieceShelf).
    std::vector<FaceId> first;
    for (int level : kDealtLevels)
        for (Face face : {kFaceDefault, kFaceShocked})
            first.push_back({kSkinDefault, level, face, face == kFaceShocked || level >= kFirstDealtLevels});

    // Every face is drawn on its own from pure pixels, so they are drawn side by side on the
    // machine's cores: this is most of the game's start-up work. No more workers than cores,
    // since each one holds a picture being drawn, and one core is left to the main thread,
    // which draws the loading frames meanwhile.
    const int count = static_cast<int>(first.size());
    const int workers = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 1, count);
    std::atomic<int> next{0};
    auto drawFaces = [&first, &next, &shelf, count] {
        for (int i = next++; i < count; i = next++) shelf->DrawHere(first[i].skin, first[i].level, first[i].face, first[i].packed);
    };
    std::vector<std::thread> pool;
    for (int w = 1; w < workers; ++w) pool.emplace_back(drawFaces);
    // The charts and the banner are made from the faces: they are drawn once the faces are,
    // beside the scenery (the two fill distinct fields of the book).
    std::future<void> panels = std::async(std::launch::async, [&] {
        drawFaces();
        for (std::thread& t : pool) t.join();
        DrawPanelArt(book, shelf);
    });
    DrawScenery(book);
    panels.get();
    // Every sprite leaves its pixels to the renderer once uploaded (see Bake).
    return book;
}

const ArtBook& Art() {
    gSharedAsked = true;
    static const ArtBook book = BuildArtBook();
    return book;
}

} // namespace mb::art
