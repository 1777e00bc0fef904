// The art book: draws every sprite once, on first use.
#include "scenes/art/Art.h"

#include "scenes/art/PanelArt.h"
#include "scenes/art/PieceArt.h"
#include "scenes/art/SceneryArt.h"

#include <future>
#include <vector>

namespace mb::art {

ArtBook BuildArtBook() {
    // Every sprite is drawn on its own from pure pixels, so the pieces are drawn side by side
    // on the machine's cores: this is most of the game's start-up work.
    ArtBook book;
    std::vector<std::future<void>> drawing;
    for (int skin = 0; skin < kSkinCount; ++skin)
        for (int level = 0; level < kLevelCount; ++level)
            for (int face = 0; face < kFaceCount; ++face)
                drawing.push_back(std::async(std::launch::async, [&book, skin, level, face] {
                    book.pieces[skin][level][face] = DrawPiece(static_cast<Skin>(skin), level, static_cast<Face>(face));
                }));
    DrawScenery(book);
    for (auto& d : drawing) d.get();
    DrawPanelArt(book);
    return book;
}

const ArtBook& Art() {
    static const ArtBook book = BuildArtBook();
    return book;
}

} // namespace mb::art
