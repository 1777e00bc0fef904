// Cutting draws down to the part that can show on the target before SDL sees them. SDL's
// software renderer scales a copy that crosses the target's edge through a scratch surface of the
// whole destination, and turns a rotated copy through more of them, so a sprite blown far past
// the screen (the closing iris starts at 150 times its size) would ask for gigabytes and ints
// that overflow. The window falls back to the same renderer when acceleration fails.
#pragma once

#include "platform/engine/Math.h"

#include <optional>

namespace mb::render {

/// One texture copy as SDL takes it: a source of whole texels, a destination in screen pixels
/// (origin top left) turned clockwise by `degrees` about `center` (relative to the destination's
/// corner), the texture mirrored inside the destination as asked.
struct TextureCopy {
    Rect source;
    Rect dest;
    float degrees = 0;
    Vec2 center;
    bool flipX = false;
    bool flipY = false;
};

/// `copy` cut down to the texels that land on `target`, with one texel of margin past each cut
/// so that filtering at the cut matches the whole copy; the turn and its pivot on screen stay.
/// The same copy when nothing is cut; std::nullopt when nothing of it lands on `target`, or when
/// it is empty or not finite. A cut destination spans at most the target's extent in the copy's
/// own frame plus two texels a side.
std::optional<TextureCopy> ClipCopy(const TextureCopy& copy, Rect target);

/// `rect` with the parts far outside `target` cut off in whole-pixel steps, so that SDL's
/// rounding covers the same pixels as the whole rectangle; std::nullopt when it misses the
/// target, is empty or is not finite.
std::optional<Rect> ClipFill(Rect rect, Rect target);

/// The overlap of two rectangles (zero size when they do not meet).
Rect Intersect(Rect a, Rect b);

} // namespace mb::render
