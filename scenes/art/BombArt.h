// The bomb item's art: the count badge and the add-mark on the bomb button, the backdrop of the
// pick and use pages, the explosion's burst, and the piece highlight that the two piece materials
// draw ("_HitEffectBlend": 0 none, up to 1 a full flash). Drawn once, on first use.
#pragma once

#include "platform/render/Texture.h"

#include <memory>

namespace mb::art {

/// The piece materials' kinds: a white flash over the piece's round body for the pick pulse,
/// and for the chosen piece a warm flash inside a gold ring.
inline constexpr const char* kPieceHighlightKind = "PieceHighlight";
inline constexpr const char* kPieceSelectedKind = "PieceSelected";

struct BombArtBook {
    /// The count badge: a red pill, 96 × 64 px at 100 px per unit.
    std::shared_ptr<render::Sprite> badge;
    /// The add-mark: a green disc with a plus, 64 px.
    std::shared_ptr<render::Sprite> addMark;
    /// The pick and use pages' backdrop: dark at the top and bottom, clear over the box,
    /// 16 × 256 px stretched over the screen.
    std::shared_ptr<render::Sprite> pageShade;
    /// The explosion: a fiery star (256 px, 2.56 units) and a smoke puff (128 px, 1.28 units).
    std::shared_ptr<render::Sprite> blast, smoke;
    /// The video button's icon: a play mark on a film frame, 96 px.
    std::shared_ptr<render::Sprite> video;
    /// The flash and the ring the highlight kinds lay over a piece (kPieceSize square).
    std::shared_ptr<render::Sprite> pieceFlash, pieceRing;
};

/// The shared book, drawn on first use. Main thread.
const BombArtBook& BombArt();

/// Makes the two highlight kinds drawable; idempotent. Call before the first frame that draws a piece.
void RegisterPieceHighlight();

} // namespace mb::art
