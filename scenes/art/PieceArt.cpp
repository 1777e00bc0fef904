// Piece drawings. Coordinates are in piece units: the sprite spans 0 to 2 on both axes, the centre
// is (1, 1) and 1 unit is the sprite's radius. Every piece is built the same way: ears and other
// parts that poke out go behind, then the round body with its outline and shading, then markings
// clipped to the body, then the face, then the shine on top. The shared face drawer keeps all
// animals in one style; each animal only picks its colours, markings and face layout.
#include "scenes/art/PieceArt.h"

#include "scenes/art/Brush.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

namespace mb::art {
namespace {

// Builds one round piece image from a skin, a level, a face and a size by stacking shapes from
// back to front. DrawPieceImage limits its inputs, wraps the painter and an outline colour in a
// PieceBrush, and passes that to the level's animal function or to Cat with the level's coat.
// Those functions call the brush in painting order, so moving a call changes what covers what. The
// level is the index into several tables here, which therefore have to keep the same order. No
// drawing leaves state behind for the next one.
constexpr Vec2 kCenter{1, 1};
// The body's outline stops at 0.84 so that ears, tufts and manes can poke out within the circle.
constexpr float kBodyRadius = 0.80f;
// The outline's width. Most outlines are a larger shape painted first and then covered by the
// fill; for the body that gives a disc of 0.80 + 0.045 = 0.845.
constexpr float kLine = 0.045f;
constexpr Color kInk = Color::Hex(0x3B2A2E);
constexpr Color kBlush = Color::Hex(0xFF6F8A, 0.42f);
constexpr Color kWhite = Color::White();

// Angles grow clockwise, since y grows downwards: Polar(0, 0.5) is (1, 0.5), straight above the
// centre, and Polar(90, 0.5) is (1.5, 1). A negative angle is on the left.
Vec2 Polar(float degreesFromTop, float distance) {
    float a = (degreesFromTop - 90) * std::numbers::pi_v<float> / 180;
    return {kCenter.x + distance * std::cos(a), kCenter.y + distance * std::sin(a)};
}

// Reflects across the vertical line x = 1, so 0.3 becomes 1.7.
Vec2 Mirror(Vec2 p) { return {2 * kCenter.x - p.x, p.y}; }

Rect Around(Vec2 c, float r) { return {c.x - r, c.y - r, 2 * r, 2 * r}; }

// Chooses the drawing in DefaultMouth. The shocked face tells just Beak from the rest, which share
// one open mouth.
enum class Mouth { Smile, Cat, Beak, Tiny };

// Where the face sits and how it is drawn; offsets are from `center`.
struct FaceStyle {
    // Moving this moves the whole face, as the eyes, mouth, blush, whiskers and drop are placed
    // from it. Nose and Muzzle take positions of their own and have to be moved to match.
    Vec2 center{1.0f, 1.06f};
    // Half the distance between the eyes: 0.29 puts them at x 0.71 and 1.29.
    float eyeGap = 0.29f;
    // Negative is above the centre.
    float eyeY = -0.06f;
    float eyeSize = 0.085f;
    float mouthY = 0.15f;
    Mouth mouth = Mouth::Smile;
    Color iris = Color::Clear();    // coloured eyes with a pupil when set (cats)
    bool eyeRing = false;           // a white disc behind each eye (eyes on dark patches)
    float blushGap = 0.45f;
    float blushY = 0.10f;
    bool blush = true;
};

// Draws straight into a borrowed painter, in piece units, and keeps nothing but that reference and
// the outline colour. The painter has to outlive the brush.
class PieceBrush {
public:
    PieceBrush(Painter& painter, Color outline) : p_(painter), outline_(outline) {}

    Painter& painter() { return p_; }
    Color outline() const { return outline_; }

    // A part behind the body with the shared outline: round ear, with an inner colour.
    void RoundEar(Vec2 c, float r, Color fill, Color inner) {
        p_.FillCircle(c, r + kLine, Paint::Solid(outline_));
        // The gradient starts 0.3 r above the ear's centre and has a radius of 1.3 r, so it ends
        // exactly at the ear's lower edge.
        p_.FillCircle(c, r, Paint::Radial(c - Vec2{0, r * 0.3f}, r * 1.3f, Lighter(fill, 0.15f), fill));
        // A colour with zero alpha means that the ear has no inner part.
        if (inner.a > 0) p_.FillCircle(c + Vec2{0, r * 0.12f}, r * 0.55f, Paint::Solid(inner));
    }

    // A pointed ear: a rounded triangle from `tip` to the two base points, with an inner triangle.
    void PointEar(Vec2 tip, Vec2 a, Vec2 b, Color fill, Color inner) {
        // The tip is repeated to close the line. The stroke is two outline widths across and
        // centred on the edge, and the fill then covers its inner half, which leaves one width
        // outside.
        std::array<Vec2, 4> ring{tip, a, b, tip};
        p_.StrokePolyline(ring, kLine * 2, Paint::Solid(outline_));
        std::array<Vec2, 3> tri{tip, a, b};
        p_.FillPolygon(tri, Paint::Solid(fill));
        if (inner.a > 0) {
            Vec2 mid = (a + b) * 0.5f;
            // The inner tip moves 22% of the way to the middle of the base. The inner base corners
            // move 35% towards that middle and a tenth of the way up to the tip, so a border of
            // the fill colour stays on all three sides.
            Vec2 t = tip + (mid - tip) * 0.22f;
            std::array<Vec2, 3> in{t, a + (mid - a) * 0.35f + (tip - a) * 0.1f, b + (mid - b) * 0.35f + (tip - b) * 0.1f};
            p_.FillPolygon(in, Paint::Solid(inner));
        }
    }

    // Left and right pointed ears, mirrored; `tipAngle` is degrees from the top.
    void PointEars(float tipAngle, float tipDistance, float width, Color fill, Color inner) {
        Vec2 tip = Polar(-tipAngle, tipDistance);
        // The base points lie 0.55 from the centre, well within the body's 0.80, so the ears must
        // be drawn before Body, which hides their lower ends.
        Vec2 a = Polar(-tipAngle - width, 0.55f), b = Polar(-tipAngle + width, 0.55f);
        PointEar(tip, a, b, fill, inner);
        // Mirroring reverses the order of the corners; swapping the base points turns it back, so
        // both ears run the same way round.
        PointEar(Mirror(tip), Mirror(b), Mirror(a), fill, inner);
    }

    void RoundEars(float angle, float distance, float r, Color fill, Color inner) {
        RoundEar(Polar(-angle, distance), r, fill, inner);
        RoundEar(Polar(angle, distance), r, fill, inner);
    }

    // The round body: outline, a soft light-from-the-top-left gradient and a shaded lower rim.
    void Body(Color base) {
        p_.FillCircle(kCenter, kBodyRadius + kLine, Paint::Solid(outline_));
        // The light sits up and to the left of the centre. The farthest point of the body is about
        // 1.27 from it, just short of the radius of 1.35, so the darkest tone is nearly reached at
        // the lower right. The stop added next keeps the plain base colour at 45% of the way.
        Paint fill = Paint::Radial({0.72f, 0.62f}, 1.35f, Lighter(base, 0.38f), Darker(base, 0.16f));
        fill.AddStop(0.45f, base);
        p_.FillCircle(kCenter, kBodyRadius, fill);
        // Shade: the body minus the same circle moved up leaves a crescent along the bottom.
        FillClipped(p_, Around(kCenter, kBodyRadius),
                    [](Vec2 q) { return -CircleDistance(q, kCenter - Vec2{0.05f, 0.12f}, kBodyRadius); },
                    [](Vec2 q) { return CircleDistance(q, kCenter, kBodyRadius); },
                    Paint::Solid(WithAlpha(Darker(base, 0.35f), 0.35f)));
    }

    // Any marking, clipped to the body so it never crosses the outline.
    void Marking(Rect bounds, const Distance& shape, const Paint& paint) {
        // Shapes are given as distances that are negative inside. The bounds must hold the whole
        // shape, and they also end shapes that have no end of their own, such as the whale's
        // stripes.
        FillClipped(p_, bounds, shape, [](Vec2 q) { return CircleDistance(q, kCenter, kBodyRadius); }, paint);
    }

    void MarkEllipse(Vec2 c, Vec2 radii, float degrees, Color color) {
        // The larger radius is used both ways so that the box still holds the ellipse when it is
        // turned.
        float r = std::max(radii.x, radii.y);
        Marking(Around(c, r), [=](Vec2 q) { return EllipseDistance(q, c, radii, degrees); }, Paint::Solid(color));
    }

    // A muzzle patch with a faint outline of its own.
    void Muzzle(Vec2 c, Vec2 radii, Color color) {
        // Unlike Marking, this is not clipped to the body, so the caller has to choose a place and
        // radii that stay inside it.
        p_.FillEllipse(c, radii + Vec2{0.018f, 0.018f}, Paint::Solid(WithAlpha(outline_, 0.35f)));
        p_.FillEllipse(c, radii, Paint::Linear(c - Vec2{0, radii.y}, Lighter(color, 0.3f), c + Vec2{0, radii.y}, color));
    }

    void Nose(Vec2 c, float size, Color color) {
        std::array<Vec2, 3> tri{c + Vec2{-size, -size * 0.55f}, c + Vec2{size, -size * 0.55f}, c + Vec2{0, size * 0.6f}};
        // A stroke in the fill's own colour widens the triangle by a quarter of its size on each
        // side and softens its corners.
        p_.StrokePolyline(std::array<Vec2, 4>{tri[0], tri[1], tri[2], tri[0]}, size * 0.5f, Paint::Solid(color));
        p_.FillPolygon(tri, Paint::Solid(color));
        p_.FillCircle(c + Vec2{-size * 0.3f, -size * 0.25f}, size * 0.22f, Paint::Solid(WithAlpha(kWhite, 0.7f)));
    }

    // Two whiskers a side, placed from the mouth's height so that they follow it. Pass the same
    // style as to Face. They fan out from 0.035 above and below their middle line to 0.09.
    void Whiskers(const FaceStyle& s, Color color) {
        for (float side : {-1.0f, 1.0f})
            for (float k : {-1.0f, 1.0f}) {
                Vec2 from = s.center + Vec2{side * 0.33f, s.mouthY - 0.02f + k * 0.035f};
                Vec2 to = s.center + Vec2{side * 0.6f, s.mouthY - 0.04f + k * 0.09f};
                p_.StrokeLine(from, to, 0.022f, Paint::Solid(color));
            }
    }

    // Call this after the body and any patch that belongs under the eyes or the mouth. Parts drawn
    // afterwards, such as a nose, cover the face.
    void Face(const FaceStyle& s, Face face) {
        if (s.blush) {
            for (float side : {-1.0f, 1.0f})
                p_.FillEllipse(s.center + Vec2{side * s.blushGap, s.blushY}, {0.11f, 0.065f}, Paint::Solid(kBlush));
        }
        for (float side : {-1.0f, 1.0f}) {
            Vec2 eye = s.center + Vec2{side * s.eyeGap, s.eyeY};
            if (face == kFaceDefault) DefaultEye(s, eye);
            else ShockedEye(s, eye, side);
        }
        Vec2 m = s.center + Vec2{0, s.mouthY};
        if (face == kFaceDefault) DefaultMouth(s, m);
        else ShockedMouth(s, m);
        if (face == kFaceShocked) SweatDrop(s.center + Vec2{0.52f, -0.42f});
    }

    // A glossy spot at the top left, over everything.
    void Shine() {
        FillTurnedEllipse(p_, {0.58f, 0.52f}, {0.17f, 0.085f}, -40, Paint::Solid(WithAlpha(kWhite, 0.55f)));
        p_.FillCircle({0.42f, 0.74f}, 0.035f, Paint::Solid(WithAlpha(kWhite, 0.6f)));
    }

private:
    void DefaultEye(const FaceStyle& s, Vec2 eye) {
        float e = s.eyeSize;
        if (s.eyeRing) p_.FillCircle(eye, e * 1.45f, Paint::Solid(kWhite));
        if (s.iris.a > 0) {
            // Three nested ellipses, from back to front: a dark edge, the iris and a narrow
            // upright pupil. Sizes are multiples of e, so the eye keeps its shape when eyeSize
            // changes.
            p_.FillEllipse(eye, {e * 1.0f, e * 1.2f}, Paint::Solid(kInk));
            p_.FillEllipse(eye, {e * 0.8f, e * 1.0f}, Paint::Linear(eye - Vec2{0, e}, Lighter(s.iris, 0.35f), eye + Vec2{0, e}, s.iris));
            p_.FillEllipse(eye, {e * 0.3f, e * 0.75f}, Paint::Solid(kInk));
        } else {
            p_.FillEllipse(eye, {e * 0.85f, e * 1.1f}, Paint::Solid(kInk));
        }
        p_.FillCircle(eye + Vec2{-e * 0.3f, -e * 0.45f}, e * 0.36f, Paint::Solid(kWhite));
        p_.FillCircle(eye + Vec2{e * 0.32f, e * 0.42f}, e * 0.16f, Paint::Solid(kWhite));
    }

    // Wide round eyes with small pupils under raised, worried brows.
    void ShockedEye(const FaceStyle& s, Vec2 eye, float side) {
        // A quarter larger than the default eye: 0.085 becomes about 0.106. The style's eyeRing
        // has no effect here, as this eye has a white disc already.
        float e = s.eyeSize * 1.25f;
        p_.FillCircle(eye, e + 0.025f, Paint::Solid(kInk));
        p_.FillCircle(eye, e, Paint::Solid(kWhite));
        p_.FillCircle(eye + Vec2{0, e * 0.1f}, e * 0.42f, Paint::Solid(s.iris.a > 0 ? Darker(s.iris, 0.5f) : kInk));
        p_.FillCircle(eye + Vec2{-e * 0.12f, -e * 0.05f}, e * 0.13f, Paint::Solid(kWhite));
        // The side factor is -1 on the left and 1 on the right, so this end points to the middle
        // of the face. The outer end is higher, 1.95 e above the eye against 1.55 e.
        Vec2 inner = eye + Vec2{-side * e * 0.55f, -e * 1.55f};
        Vec2 outer = eye + Vec2{side * e * 0.75f, -e * 1.95f};
        p_.StrokeLine(inner, outer, 0.03f, Paint::Solid(WithAlpha(kInk, 0.85f)));
    }

    void DefaultMouth(const FaceStyle& s, Vec2 m) {
        Paint ink = Paint::Solid(kInk);
        switch (s.mouth) {
        case Mouth::Smile:
            p_.StrokeArc(m - Vec2{0, 0.06f}, 0.085f, 25, 155, 0.032f, ink);
            break;
        case Mouth::Cat:
            // The two arcs sit 0.055 to either side of the middle and have that same radius, so
            // they meet under the nose; the stroke's width closes the tiny gap left by stopping at
            // 10 and 170 degrees.
            p_.StrokeArc(m + Vec2{-0.055f, -0.01f}, 0.055f, 10, 170, 0.028f, ink);
            p_.StrokeArc(m + Vec2{0.055f, -0.01f}, 0.055f, 10, 170, 0.028f, ink);
            break;
        case Mouth::Tiny:
            p_.StrokeArc(m - Vec2{0, 0.03f}, 0.05f, 30, 150, 0.028f, ink);
            break;
        case Mouth::Beak:
            Beak(m, 0);
            break;
        }
    }

    // An open "oh" mouth; a beak opens instead.
    void ShockedMouth(const FaceStyle& s, Vec2 m) {
        if (s.mouth == Mouth::Beak) {
            Beak(m, 0.06f);
            return;
        }
        Vec2 c = m + Vec2{0, 0.03f};
        Vec2 r{0.065f, 0.085f};
        p_.FillEllipse(c, r + Vec2{0.02f, 0.02f}, Paint::Solid(kInk));
        p_.FillEllipse(c, r, Paint::Solid(Color::Hex(0x8E2F3C)));
        // The tongue is a circle centred on the mouth's lowest point, so about half of it would
        // hang out. Clipping to the mouth's ellipse keeps the part inside.
        FillClipped(p_, Around(c, 0.1f), [=](Vec2 q) { return CircleDistance(q, c + Vec2{0, 0.085f}, 0.06f); },
                    [=](Vec2 q) { return EllipseDistance(q, c, r); }, Paint::Solid(Color::Hex(0xFF8FA0)));
    }

    // The gap between the halves is `open`. At 0 they share one edge and form a closed beak; at
    // 0.06 the lower half moves down by that much and the dark inside shows between them.
    void Beak(Vec2 m, float open) {
        Color beak = Color::Hex(0xFF9A2E);
        Vec2 c = m - Vec2{0, 0.04f};
        std::array<Vec2, 3> top{c + Vec2{-0.11f, 0}, c + Vec2{0.11f, 0}, c + Vec2{0, -0.08f}};
        std::array<Vec2, 3> bottom{c + Vec2{-0.09f, open}, c + Vec2{0.09f, open}, c + Vec2{0, open + 0.075f}};
        // Painted first so that both halves cover its edges. With a gap of 0.06 it reaches from
        // 0.022 above the upper half's edge to 0.022 below the lower half's.
        if (open > 0) p_.FillEllipse(c + Vec2{0, open * 0.5f}, {0.07f, open * 0.7f + 0.01f}, Paint::Solid(Color::Hex(0x8E2F3C)));
        for (auto* tri : {&top, &bottom}) {
            std::array<Vec2, 4> ring{(*tri)[0], (*tri)[1], (*tri)[2], (*tri)[0]};
            p_.StrokePolyline(ring, 0.045f, Paint::Solid(Darker(beak, 0.35f)));
            p_.FillPolygon(*tri, Paint::Solid(beak));
        }
        p_.FillCircle(c + Vec2{-0.03f, -0.035f}, 0.015f, Paint::Solid(WithAlpha(kWhite, 0.7f)));
    }

    void SweatDrop(Vec2 c) {
        Color water = Color::Hex(0x8FD3FF);
        float r = 0.065f;
        std::array<Vec2, 3> tip{c + Vec2{-r * 0.95f, -r * 0.3f}, c + Vec2{r * 0.95f, -r * 0.3f}, c + Vec2{0, -r * 2.3f}};
        std::array<Vec2, 4> ring{tip[0], tip[2], tip[1], tip[0]};
        // Both outlines come before both fills, so no line crosses the join of point and drop.
        // Half of this 0.03 stroke equals the 0.015 added to the circle, which keeps the outline
        // even.
        p_.StrokePolyline(ring, 0.03f, Paint::Solid(Color::Hex(0x3C7FB8)));
        p_.FillCircle(c, r + 0.015f, Paint::Solid(Color::Hex(0x3C7FB8)));
        p_.FillPolygon(tip, Paint::Solid(water));
        p_.FillCircle(c, r, Paint::Solid(water));
        p_.FillCircle(c + Vec2{-r * 0.35f, -r * 0.2f}, r * 0.3f, Paint::Solid(kWhite));
    }

    Painter& p_;
    Color outline_;
};

// ---- The default animals, smallest first. ----

void Chick(PieceBrush& b, Face face) {
    Color base = Color::Hex(0xFFD84A);
    // The tufts reach 0.82 + 0.13 + 0.045 = 0.995, exactly the circle that DrawPieceImage cuts to,
    // so a longer one would lose its tip. Their roots start at 0.69 and are hidden by the body.
    for (float a : {-22.0f, 0.0f, 22.0f})
        FillTurnedEllipse(b.painter(), Polar(a, 0.82f), {0.06f + kLine, 0.13f + kLine}, a, Paint::Solid(b.outline()));
    for (float a : {-22.0f, 0.0f, 22.0f})
        FillTurnedEllipse(b.painter(), Polar(a, 0.82f), {0.06f, 0.13f}, a, Paint::Solid(Lighter(base, 0.1f)));
    b.Body(base);
    // The wings run past the body's edge, and the clipping in MarkEllipse trims them there.
    b.MarkEllipse({0.3f, 1.28f}, {0.12f, 0.22f}, 25, Darker(base, 0.1f));
    b.MarkEllipse({1.7f, 1.28f}, {0.12f, 0.22f}, -25, Darker(base, 0.1f));
    FaceStyle s;
    s.mouth = Mouth::Beak;
    s.mouthY = 0.14f;
    b.Face(s, face);
}

void Mouse(PieceBrush& b, Face face) {
    Color base = Color::Hex(0xC3C0DA);
    b.RoundEars(44, 0.70f, 0.24f, base, Color::Hex(0xFFB3C6));
    b.Body(base);
    b.Muzzle({1, 1.27f}, {0.2f, 0.13f}, Color::Hex(0xF4F0FF));
    FaceStyle s;
    s.mouth = Mouth::Cat;
    s.mouthY = 0.24f;
    b.Face(s, face);
    // Drawn after the face so that the nose lies over the top of the mouth.
    b.Nose({1, 1.2f}, 0.045f, Color::Hex(0xFF7FA0));
    b.Whiskers(s, WithAlpha(Darker(base, 0.45f), 0.8f));
}

void Frog(PieceBrush& b, Face face) {
    Color base = Color::Hex(0x78D35E);
    // These ears serve as the bumps that hold the eyes.
    b.RoundEars(33, 0.70f, 0.24f, base, Color::Clear());
    b.Body(base);
    // The bumps' centres are 0.70 out, under the body, so the whites have to be painted after it.
    for (Vec2 c : {Polar(-33, 0.70f), Polar(33, 0.70f)}) b.painter().FillCircle(c, 0.16f, Paint::Solid(kWhite));
    b.MarkEllipse({1, 1.55f}, {0.45f, 0.25f}, 0, Lighter(base, 0.4f));
    FaceStyle s;
    s.center = {1, 1.0f};
    // With the face centred on (1, 1), the bump's own position gives the offsets: about 0.38
    // sideways here and -0.59 upwards below. Changing the bumps' angle or distance means changing
    // it in the ears, the whites and these two lines.
    s.eyeGap = Polar(33, 0.70f).x - 1;
    s.eyeY = Polar(33, 0.70f).y - 1;
    s.eyeSize = 0.1f;
    s.mouthY = 0.12f;
    s.blushY = 0.08f;
    b.Face(s, face);
}

void Piglet(PieceBrush& b, Face face) {
    Color base = Color::Hex(0xFF9EC0);
    b.PointEars(40, 0.94f, 16, base, Color::Hex(0xFF7AA6));
    b.Body(base);
    FaceStyle s;
    s.eyeY = -0.14f;
    s.mouthY = 0.3f;
    s.mouth = Mouth::Tiny;
    s.blushY = 0.05f;
    b.Face(s, face);
    // The snout goes over the face. It ends near y 1.26, and the mouth is placed at 1.06 + 0.3 =
    // 1.36 so that it stays visible below, even when open.
    Vec2 snout{1, 1.12f};
    b.Muzzle(snout, {0.17f, 0.12f}, Color::Hex(0xFFB8D0));
    for (float side : {-1.0f, 1.0f})
        b.painter().FillEllipse(snout + Vec2{side * 0.06f, 0}, {0.03f, 0.045f}, Paint::Solid(Color::Hex(0xC9547A)));
}

void Fox(PieceBrush& b, Face face) {
    Color base = Color::Hex(0xFF8A3A);
    b.PointEars(36, 0.94f, 18, base, Color::Hex(0xFFE3C8));
    b.Body(base);
    Color cream = Color::Hex(0xFFF4E6);
    // The smaller of two distances joins the shapes. The cheeks end at x 0.98 and 1.02, which
    // leaves a thin strip of orange between them.
    b.Marking({0, 0.9f, 2, 1.2f},
              [](Vec2 q) { return std::min(CircleDistance(q, {0.62f, 1.36f}, 0.36f), CircleDistance(q, {1.38f, 1.36f}, 0.36f)); },
              Paint::Solid(cream));
    FaceStyle s;
    s.mouth = Mouth::Cat;
    s.mouthY = 0.22f;
    s.eyeY = -0.1f;
    b.Face(s, face);
    b.Nose({1, 1.18f}, 0.05f, kInk);
}

void Penguin(PieceBrush& b, Face face) {
    Color base = Color::Hex(0x3F5A8C);
    b.Body(base);
    Color white = Color::Hex(0xF6FAFF);
    b.Marking(Around({1, 1.15f}, 0.8f),
              [](Vec2 q) {
                  // The two upper circles overlap across the middle, from x 0.94 to 1.06, and the
                  // ellipse below completes the patch.
                  float heart = std::min(CircleDistance(q, {0.72f, 0.98f}, 0.34f), CircleDistance(q, {1.28f, 0.98f}, 0.34f));
                  return std::min(heart, EllipseDistance(q, {1, 1.35f}, {0.5f, 0.42f}));
              },
              Paint::Linear({1, 0.7f}, white, {1, 1.8f}, Color::Hex(0xD9E6F5)));
    FaceStyle s;
    s.mouth = Mouth::Beak;
    s.mouthY = 0.16f;
    s.eyeY = -0.04f;
    b.Face(s, face);
}

void Bear(PieceBrush& b, Face face) {
    Color base = Color::Hex(0xB97A4C);
    b.RoundEars(42, 0.72f, 0.22f, base, Color::Hex(0xE8B98C));
    b.Body(base);
    b.Muzzle({1, 1.25f}, {0.24f, 0.17f}, Color::Hex(0xF0CFA4));
    FaceStyle s;
    s.mouth = Mouth::Cat;
    s.mouthY = 0.25f;
    s.eyeY = -0.1f;
    b.Face(s, face);
    b.Nose({1, 1.19f}, 0.06f, kInk);
}

void Panda(PieceBrush& b, Face face) {
    Color black = Color::Hex(0x3A3A48);
    b.RoundEars(42, 0.72f, 0.22f, black, Color::Clear());
    b.Body(Color::Hex(0xFAFAFA));
    FaceStyle s;
    s.mouth = Mouth::Cat;
    s.mouthY = 0.22f;
    s.eyeY = -0.07f;
    s.eyeRing = false;
    // The patches are placed from the style's eye fields, so those have to be set first, and they
    // are painted before Face so that the eyes lie on top.
    for (float side : {-1.0f, 1.0f})
        b.MarkEllipse(s.center + Vec2{side * s.eyeGap, s.eyeY + 0.02f}, {0.15f, 0.2f}, side * 35, black);
    b.Face(s, face);
    b.Nose({1, 1.2f}, 0.055f, black);
}

void Lion(PieceBrush& b, Face face) {
    Color mane = Color::Hex(0xC8582E);
    // The mane needs two rounds. Neighbouring tufts are about 0.35 apart, while an outline of
    // 0.215 and a fill of 0.17 need 0.385, so drawing each tuft whole would put its outline over
    // the one before.
    for (int i = 0; i < 14; ++i) {
        Vec2 c = Polar(i * 360.0f / 14, 0.78f);
        b.painter().FillCircle(c, 0.17f + kLine, Paint::Solid(b.outline()));
    }
    for (int i = 0; i < 14; ++i) {
        Vec2 c = Polar(i * 360.0f / 14, 0.78f);
        b.painter().FillCircle(c, 0.17f, Paint::Radial(c, 0.2f, Lighter(mane, 0.2f), mane));
    }
    b.Body(Color::Hex(0xF7C14E));
    // These ears come after the body because they lie on it: 0.6 + 0.13 + 0.045 = 0.775, inside
    // the 0.80.
    for (float side : {-1.0f, 1.0f}) {
        Vec2 ear = Polar(side * 40, 0.6f);
        b.painter().FillCircle(ear, 0.13f + kLine, Paint::Solid(b.outline()));
        b.painter().FillCircle(ear, 0.13f, Paint::Solid(Color::Hex(0xF7C14E)));
        b.painter().FillCircle(ear, 0.07f, Paint::Solid(Color::Hex(0xE89A4A)));
    }
    b.Muzzle({1, 1.25f}, {0.22f, 0.15f}, Color::Hex(0xFFF0CC));
    FaceStyle s;
    s.mouth = Mouth::Cat;
    s.mouthY = 0.24f;
    s.eyeY = -0.08f;
    b.Face(s, face);
    b.Nose({1, 1.19f}, 0.055f, Color::Hex(0x7A3A2A));
}

void Hippo(PieceBrush& b, Face face) {
    Color base = Color::Hex(0xA487E6);
    b.RoundEars(38, 0.76f, 0.15f, base, Color::Hex(0xF0A8D8));
    b.Body(base);
    Vec2 snout{1, 1.32f};
    // The snout comes before the face here, since the mouth at 1.06 + 0.36 = 1.42 lies on it.
    b.Muzzle(snout, {0.42f, 0.26f}, Color::Hex(0xC9B5F5));
    for (float side : {-1.0f, 1.0f})
        b.painter().FillEllipse(snout + Vec2{side * 0.15f, -0.07f}, {0.04f, 0.055f}, Paint::Solid(Darker(base, 0.45f)));
    FaceStyle s;
    s.eyeY = -0.2f;
    s.eyeGap = 0.26f;
    s.mouthY = 0.36f;
    s.blushY = 0.02f;
    s.blushGap = 0.52f;
    b.Face(s, face);
}

void Whale(PieceBrush& b, Face face) {
    Color water = Color::Hex(0x9FE4FF);
    for (float a : {-20.0f, 0.0f, 20.0f}) {
        Vec2 c = Polar(a, 0.86f);
        b.painter().FillCircle(c, 0.08f + kLine, Paint::Solid(Color::Hex(0x2E6FB5)));
        b.painter().FillCircle(c, 0.08f, Paint::Solid(water));
    }
    Color base = Color::Hex(0x3C9BEA);
    b.Body(base);
    b.Marking({0, 1.1f, 2, 0.9f}, [](Vec2 q) { return EllipseDistance(q, {1, 1.72f}, {0.8f, 0.42f}); },
              Paint::Solid(Color::Hex(0xE2F4FF)));
    for (int i = 0; i < 4; ++i) {
        float x = 0.55f + i * 0.3f;
        // The distance depends on x alone, so the stripe has no ends. The bounds start it at y 1.3
        // and the body's edge stops it below.
        b.Marking({x - 0.02f, 1.3f, 0.04f, 0.7f}, [x](Vec2 q) { return std::fabs(q.x - x) - 0.012f; },
                  Paint::Solid(Color::Hex(0xB9DDF5)));
    }
    FaceStyle s;
    s.eyeY = -0.08f;
    s.eyeGap = 0.34f;
    s.mouthY = 0.12f;
    b.Face(s, face);
}

using AnimalDrawer = void (*)(PieceBrush&, Face);
// Indexed by level, in the same order as the names and outline colours. A missing entry would
// compile as a null pointer and crash when that level is drawn.
constexpr std::array<AnimalDrawer, kLevelCount> kAnimals{Chick, Mouse, Frog, Piglet, Fox, Penguin,
                                                         Bear, Panda, Lion, Hippo, Whale};
constexpr std::array<const char*, kLevelCount> kAnimalNames{"chick", "mouse", "frog", "piglet", "fox", "penguin",
                                                            "bear", "panda", "lion", "hippo", "whale"};

// ---- The cats: one drawer, a coat per level. ----

enum class Pattern { Plain, Tabby, Calico, Points, Socks };

struct Coat {
    const char* name;
    Color base;
    // Clear for the Plain and Socks patterns, which do not read it.
    Color mark;
    // The second patch colour and the right ear's colour; read for Calico alone.
    Color mark2;
    Color eyes;
    Pattern pattern;
    bool whiteMuzzle;
};

// Indexed by level. The name becomes part of what PieceName returns, so renaming a coat changes
// its sprites' names.
const std::array<Coat, kLevelCount> kCoats{{
    {"snow", Color::Hex(0xFFF7EA), Color::Clear(), Color::Clear(), Color::Hex(0x6EC6FF), Pattern::Plain, false},
    {"grey", Color::Hex(0xA7ABB9), Color::Hex(0x8A8E9E), Color::Clear(), Color::Hex(0x8ED46A), Pattern::Tabby, true},
    {"ginger", Color::Hex(0xF9A443), Color::Hex(0xD9702B), Color::Clear(), Color::Hex(0x7FCB4E), Pattern::Tabby, true},
    {"black", Color::Hex(0x43404F), Color::Clear(), Color::Clear(), Color::Hex(0xFFD23F), Pattern::Plain, false},
    {"calico", Color::Hex(0xFFF8EE), Color::Hex(0xF39A48), Color::Hex(0x4D4545), Color::Hex(0xC7A13A), Pattern::Calico, false},
    {"siamese", Color::Hex(0xDDBB8E), Color::Hex(0x5E3B2C), Color::Clear(), Color::Hex(0x5AB4FF), Pattern::Points, false},
    {"brown_tabby", Color::Hex(0xA97C55), Color::Hex(0x6C4A31), Color::Clear(), Color::Hex(0xB8D045), Pattern::Tabby, true},
    {"blue", Color::Hex(0x7F98CF), Color::Clear(), Color::Clear(), Color::Hex(0x9BE36E), Pattern::Socks, false},
    {"pink", Color::Hex(0xF7A6C6), Color::Hex(0xE9849F), Color::Clear(), Color::Hex(0x6FCBB8), Pattern::Tabby, true},
    {"lilac", Color::Hex(0xB596E6), Color::Clear(), Color::Clear(), Color::Hex(0xFFC94A), Pattern::Socks, false},
    {"golden", Color::Hex(0xFFCD3C), Color::Hex(0xF0A020), Color::Clear(), Color::Hex(0x4FB0E8), Pattern::Tabby, true},
}};

void Cat(PieceBrush& b, const Coat& coat, Face face) {
    Color earFill = coat.pattern == Pattern::Points ? coat.mark : coat.base;
    // The ears differ in colour, so they are drawn singly with the corners that PointEars(38,
    // 0.94, 18) would give: 38 - 18 = 20 and 38 + 18 = 56 degrees. Keep both branches alike.
    if (coat.pattern == Pattern::Calico) {
        b.PointEar(Polar(-38, 0.94f), Polar(-56, 0.55f), Polar(-20, 0.55f), coat.mark, Color::Hex(0xFFB3C6));
        b.PointEar(Polar(38, 0.94f), Polar(20, 0.55f), Polar(56, 0.55f), coat.mark2, Color::Hex(0xFFB3C6));
    } else {
        b.PointEars(38, 0.94f, 18, earFill, Color::Hex(0xFFB3C6));
    }
    b.Body(coat.base);
    FaceStyle s;
    s.mouth = Mouth::Cat;
    s.mouthY = 0.2f;
    s.eyeY = -0.06f;
    s.iris = coat.eyes;
    switch (coat.pattern) {
    case Pattern::Tabby:
        for (float dx : {-0.12f, 0.0f, 0.12f}) {
            float x = 1 + dx;
            // The middle stripe is longer. Its round lower end is at 0.2 + 0.26 + 0.035 = 0.495,
            // within bounds that reach 0.51; upwards the shape is open and the body's edge cuts
            // it.
            float len = dx == 0 ? 0.26f : 0.19f;
            b.Marking({x - 0.05f, 0.15f, 0.1f, len + 0.1f},
                      [x, len](Vec2 q) { return Vec2{std::max(std::fabs(q.x - x) - 0.0f, 0.0f), std::max(q.y - (0.2f + len), 0.0f)}.Length() - 0.035f; },
                      Paint::Solid(coat.mark));
        }
        for (float side : {-1.0f, 1.0f})
            for (float y : {1.0f, 1.14f}) {
                // The stripe starts at 0.82 from the middle, outside the body, so clipping gives
                // it a clean outer end.
                float x0 = 1 + side * 0.82f;
                Vec2 a{x0, y}, c{1 + side * 0.58f, y + 0.03f};
                b.Marking({std::min(a.x, c.x) - 0.05f, y - 0.06f, 0.4f, 0.16f},
                          [a, c](Vec2 q) {
                              Vec2 pa = q - a, ba = c - a;
                              // How far along the stripe the nearest point is, from 0 at the outer
                              // end to 1 at the inner. The half width shrinks with it from 0.042
                              // to 0.021, so the stripe tapers towards the face.
                              float h = std::clamp((pa.x * ba.x + pa.y * ba.y) / (ba.x * ba.x + ba.y * ba.y), 0.0f, 1.0f);
                              return (pa - ba * h).Length() - 0.035f * (1.2f - h * 0.6f);
                          },
                          Paint::Solid(coat.mark));
            }
        break;
    case Pattern::Calico:
        b.MarkEllipse({0.55f, 0.62f}, {0.36f, 0.3f}, -20, coat.mark);
        b.MarkEllipse({1.55f, 0.7f}, {0.3f, 0.26f}, 30, coat.mark2);
        b.MarkEllipse({1.5f, 1.62f}, {0.32f, 0.22f}, -10, coat.mark);
        break;
    case Pattern::Points:
        b.MarkEllipse({1, 1.2f}, {0.32f, 0.25f}, 0, WithAlpha(coat.mark, 0.85f));
        break;
    case Pattern::Socks:
        b.MarkEllipse({1, 1.75f}, {0.5f, 0.3f}, 0, Lighter(coat.base, 0.55f));
        break;
    case Pattern::Plain:
        break;
    }
    if (coat.whiteMuzzle) b.Muzzle({1, 1.23f}, {0.2f, 0.13f}, Color::Hex(0xFFFBF4));
    b.Face(s, face);
    // Dark coats get white whiskers, as darker ones would not show. For 0xA97C55 the channels add
    // up to 378 / 255 = 1.48, which just counts as dark.
    bool dark = coat.base.r + coat.base.g + coat.base.b < 1.5f;
    b.Nose({1, 1.17f}, 0.042f, Color::Hex(0xFF7FA0));
    b.Whiskers(s, dark ? WithAlpha(kWhite, 0.75f) : WithAlpha(Darker(coat.base, 0.5f), 0.75f));
}

Color OutlineFor(Color base) { return Darker(base, 0.55f); }

} // namespace

// Limits the level as DrawPieceImage does, so name and picture agree for a level out of range: -3
// gives "piece_chick_default". A skin other than the cats is named as an animal, and a face other
// than the default as shocked.
std::string PieceName(Skin skin, int level, Face face) {
    level = std::clamp(level, 0, kLevelCount - 1);
    return std::string(skin == kSkinCat ? "cat_" : "piece_") + (skin == kSkinCat ? kCoats[level].name : kAnimalNames[level]) +
           (face == kFaceDefault ? "_default" : "_shocked");
}

render::RgbaImage DrawPieceImage(Skin skin, int level, Face face, int size) {
    // The tables are indexed without a check further on, so this has to come first.
    level = std::clamp(level, 0, kLevelCount - 1);
    size = std::clamp(size, kPieceSizeMin, kPieceSizeMax);
    return BakePixels(size, size, 2.0f, [=](Painter& painter) {
        if (skin == kSkinCat) {
            PieceBrush brush(painter, OutlineFor(kCoats[level].base));
            Cat(brush, kCoats[level], face);
            brush.Shine();
        } else {
            // Made once, on the first animal drawn; C++ guards that step when several threads draw
            // at the same time. The order is that of kAnimals.
            static const std::array<Color, kLevelCount> outlines{
                Color::Hex(0xC7851A), Color::Hex(0x6E6690), Color::Hex(0x3A8A2E), Color::Hex(0xC9587E),
                Color::Hex(0xB84E16), Color::Hex(0x1F2C4A), Color::Hex(0x6B4226), Color::Hex(0x3A3A48),
                Color::Hex(0x8A3A1A), Color::Hex(0x5F44A0), Color::Hex(0x2466A8)};
            PieceBrush brush(painter, outlines[level]);
            kAnimals[level](brush, face);
            // The shine comes last so that it lies over the markings and the face.
            brush.Shine();
        }
        // A safety net for the rule the game relies on: nothing outside the piece's circle.
        KeepInsideCircle(painter, kCenter, 0.995f);
    });
}

} // namespace mb::art
