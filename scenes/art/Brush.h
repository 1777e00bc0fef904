// Small drawing helpers shared by the art files: colour mixing, signed distances for shapes the
// painter has no call for (clipped and rotated shapes), and baking a drawing into a sprite.
#pragma once

#include "platform/render/Painter.h"
#include "platform/render/Texture.h"

#include <functional>
#include <memory>
#include <string>

namespace mb::art {

using render::Paint;
using render::Painter;
using Distance = std::function<float(Vec2)>;

/// a + (b − a) × t, alpha included.
Color Mix(Color a, Color b, float t);
/// Towards black by `amount` (0 to 1), keeping alpha.
Color Darker(Color c, float amount);
/// Towards white by `amount` (0 to 1), keeping alpha.
Color Lighter(Color c, float amount);
/// The same colour with another alpha.
Color WithAlpha(Color c, float alpha);

float CircleDistance(Vec2 p, Vec2 center, float radius);
/// An ellipse turned by `degrees` (clockwise on the image).
float EllipseDistance(Vec2 p, Vec2 center, Vec2 radii, float degrees = 0);

/// Fills `shape` only where it lies inside `clip` (both signed distances, negative inside).
void FillClipped(Painter& painter, Rect bounds, const Distance& shape, const Distance& clip, const Paint& paint);
/// A turned ellipse.
void FillTurnedEllipse(Painter& painter, Vec2 center, Vec2 radii, float degrees, const Paint& paint);

/// Clears everything outside a circle (drawing units), with a soft one-pixel edge.
void KeepInsideCircle(Painter& painter, Vec2 center, float radius);

/// Draws `width` × `height` pixels and wraps them as a sprite. The painter's own soft edges are
/// enough at that size; only thin sprites are drawn at twice the size and shrunk, since there a
/// one-pixel edge is most of the picture. `unitsAcross` is how many drawing units span the width
/// (0: one unit per final pixel). Until its first draw the sprite keeps its pixels packed (see
/// PackedPixels); the texture leaves them to the renderer once uploaded and runs `draw` again
/// when they are wanted, so `draw` must own everything it reads.
std::shared_ptr<render::Sprite> Bake(const std::string& name, int width, int height, float pixelsPerUnit,
                                     std::function<void(Painter&)> draw, float unitsAcross = 0,
                                     Vec2 pivot = {0.5f, 0.5f});

/// As Bake, for the first screen's pictures: their pixels are kept as drawn, since they are
/// uploaded within the first frames and unpacking them would only delay those frames.
std::shared_ptr<render::Sprite> BakeShownAtOnce(const std::string& name, int width, int height, float pixelsPerUnit,
                                                std::function<void(Painter&)> draw, float unitsAcross = 0,
                                                Vec2 pivot = {0.5f, 0.5f});

/// The pixels Bake wraps: `draw` at `width` × `height` (thin pictures drawn larger and shrunk).
render::RgbaImage BakePixels(int width, int height, float unitsAcross, const std::function<void(Painter&)>& draw);

/// How many times its final size a sprite of this size is drawn before it is shrunk.
int BakeFactor(int width, int height);

} // namespace mb::art
