// The art book: draws every sprite once, on first use.
#include "scenes/art/Art.h"

#include "scenes/art/PanelArt.h"
#include "scenes/art/PieceArt.h"
#include "scenes/art/SceneryArt.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace mb::art {

ArtBook BuildArtBook() {
    // Every sprite is drawn on its own from pure pixels, so the pieces are drawn side by side
    // on the machine's cores: this is most of the game's start-up work. No more workers than
    // cores, since each one holds a picture being drawn, and one core is left to the main
    // thread, which draws the loading frames meanwhile.
    ArtBook book;
    constexpr int kPieces = kSkinCount * kLevelCount * kFaceCount;
    const int workers = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 1, kPieces);
    std::atomic<int> next{0};
    auto drawPieces = [&book, &next] {
        for (int i = next++; i < kPieces; i = next++) {
            const int skin = i / (kLevelCount * kFaceCount);
            const int level = i / kFaceCount % kLevelCount;
            const int face = i % kFaceCount;
            book.pieces[skin][level][face] = DrawPiece(static_cast<Skin>(skin), level, static_cast<Face>(face));
        }
    };
    std::vector<std::thread> pool;
    for (int w = 1; w < workers; ++w) pool.emplace_back(drawPieces);
    DrawScenery(book);
    drawPieces();   // this thread helps once the scenery is done
    for (std::thread& t : pool) t.join();
    DrawPanelArt(book);
    // Every sprite leaves its pixels to the renderer once uploaded (see Bake).
    return book;
}

const ArtBook& Art() {
    static const ArtBook book = BuildArtBook();
    return book;
}

} // namespace mb::art
