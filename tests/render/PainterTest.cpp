// The software painter: coverage inside, on the edge and outside of shapes, compositing, gradients.
#include "platform/render/Painter.h"

#include <gtest/gtest.h>

namespace mb::render {
namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

TEST(Painter, CircleIsSolidInsideSoftOnTheEdgeAndEmptyOutside) {
    RgbaImage image(40, 40);
    Painter(image).FillCircle({20, 20}, 10, Paint::Solid(kRed));
    EXPECT_EQ(image.At(20, 20), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(image.At(25, 20).a, 255);
    // Pixel 29 spans x 29..30 with its centre at 29.5, half a pixel inside the edge at 30.
    uint8_t edge = image.At(29, 20).a;
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 255);
    EXPECT_EQ(image.At(31, 20).a, 0);
    EXPECT_EQ(image.At(27, 27).a, 0);   // the corner of the bounding box
    EXPECT_EQ(image.At(0, 0).a, 0);
}

TEST(Painter, RoundedRectCutsItsCornersOnly) {
    RgbaImage image(60, 40);
    Painter(image).FillRoundedRect({10, 10, 40, 20}, 8, Paint::Solid(kBlue));
    EXPECT_EQ(image.At(30, 20).a, 255);     // centre
    EXPECT_EQ(image.At(30, 10).a, 255);     // middle of the top edge, inside
    EXPECT_EQ(image.At(10, 20).a, 255);     // middle of the left edge, inside
    EXPECT_EQ(image.At(10, 10).a, 0);       // the corner pixel lies outside the rounding
    EXPECT_EQ(image.At(49, 29).a, 0);
    EXPECT_EQ(image.At(13, 13).a, 255);     // inside the corner's arc
    EXPECT_EQ(image.At(30, 31).a, 0);       // below
}

TEST(Painter, SourceOverBlendsHalfTransparentColour) {
    RgbaImage image(4, 4, kBlue);
    Painter(image).FillRect({0, 0, 4, 4}, Paint::Solid({1, 0, 0, 0.5f}));
    Rgba8 p = image.At(1, 1);
    EXPECT_NEAR(p.r, 128, 1);
    EXPECT_EQ(p.g, 0);
    EXPECT_NEAR(p.b, 127, 1);
    EXPECT_EQ(p.a, 255);

    // Over a transparent pixel the colour keeps its own value and alpha.
    RgbaImage clear(4, 4);
    Painter(clear).FillRect({0, 0, 4, 4}, Paint::Solid({1, 0, 0, 0.5f}));
    EXPECT_EQ(clear.At(1, 1), (Rgba8{255, 0, 0, 128}));
}

TEST(Painter, GradientsRunFromTheirFirstToTheirLastColour) {
    RgbaImage image(100, 10);
    Painter(image).FillRect({0, 0, 100, 10}, Paint::Linear({0, 0}, kRed, {100, 0}, kBlue));
    EXPECT_GT(image.At(0, 5).r, 250);
    EXPECT_GT(image.At(99, 5).b, 250);
    EXPECT_NEAR(image.At(49, 5).r, 128, 3);

    RgbaImage disc(40, 40);
    Painter(disc).FillCircle({20, 20}, 20, Paint::Radial({20, 20}, 20, Color::White(), Color::Black()));
    EXPECT_GT(disc.At(20, 20).r, 240);
    EXPECT_LT(disc.At(20, 38).r, 40);
}

TEST(Painter, RingAndArcLeaveTheirCentreEmpty) {
    RgbaImage image(60, 60);
    Painter p(image);
    p.FillRing({30, 30}, 10, 20, Paint::Solid(kRed));
    EXPECT_EQ(image.At(30, 30).a, 0);
    EXPECT_EQ(image.At(45, 30).a, 255);
    EXPECT_EQ(image.At(55, 30).a, 0);

    RgbaImage arc(60, 60);
    // A smile: the lower half of a circle (0 degrees right, clockwise, so 0..180 is the bottom).
    Painter(arc).StrokeArc({30, 30}, 20, 0, 180, 4, Paint::Solid(kRed));
    EXPECT_EQ(arc.At(30, 50).a, 255);
    EXPECT_EQ(arc.At(30, 10).a, 0);
    EXPECT_EQ(arc.At(30, 30).a, 0);
}

TEST(Painter, PolygonAndLineCoverWhatTheyEnclose) {
    RgbaImage image(40, 40);
    Vec2 triangle[] = {{5, 35}, {35, 35}, {20, 5}};
    Painter(image).FillPolygon(triangle, Paint::Solid(kRed));
    EXPECT_EQ(image.At(20, 30).a, 255);
    EXPECT_EQ(image.At(5, 8).a, 0);
    EXPECT_EQ(image.At(34, 8).a, 0);

    RgbaImage line(40, 40);
    Painter(line).StrokeLine({5, 20}, {35, 20}, 6, Paint::Solid(kRed));
    EXPECT_EQ(line.At(20, 20).a, 255);
    EXPECT_EQ(line.At(20, 17).a, 255);
    EXPECT_EQ(line.At(20, 25).a, 0);
}

TEST(Painter, SupersampledArtDownscalesToASmoothEdge) {
    RgbaImage big(80, 80);
    Painter(big, 2).FillCircle({20, 20}, 10, Paint::Solid(kRed));   // drawing units are 2 pixels
    EXPECT_EQ(big.At(40, 40).a, 255);
    EXPECT_EQ(big.At(61, 40).a, 0);
    RgbaImage small = big.Downscaled(2);
    ASSERT_EQ(small.width(), 40);
    EXPECT_EQ(small.At(20, 20), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(small.At(31, 20).a, 0);
    // Colour stays pure on partly covered pixels: transparency is averaged, not blackened.
    Rgba8 edge = small.At(29, 20);
    EXPECT_GT(edge.a, 0);
    EXPECT_EQ(edge.r, 255);
}

} // namespace
} // namespace mb::render
