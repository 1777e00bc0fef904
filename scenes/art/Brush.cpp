// Colour and shape helpers for the art files, and the bake that every sprite goes through.
#include "scenes/art/Brush.h"

#include "scenes/art/PackedPixels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mb::art {

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color Darker(Color c, float amount) { return Mix(c, {0, 0, 0, c.a}, amount); }
Color Lighter(Color c, float amount) { return Mix(c, {1, 1, 1, c.a}, amount); }
Color WithAlpha(Color c, float alpha) { return {c.r, c.g, c.b, alpha}; }

float CircleDistance(Vec2 p, Vec2 center, float radius) { return (p - center).Length() - radius; }

float EllipseDistance(Vec2 p, Vec2 center, Vec2 radii, float degrees) {
    float a = -degrees * std::numbers::pi_v<float> / 180;
    Vec2 d = p - center;
    Vec2 q{d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a)};
    float k0 = Vec2{q.x / radii.x, q.y / radii.y}.Length();
    float k1 = Vec2{q.x / (radii.x * radii.x), q.y / (radii.y * radii.y)}.Length();
    if (k1 <= 0) return -std::min(radii.x, radii.y);
    return k0 * (k0 - 1) / k1;
}

void FillClipped(Painter& painter, Rect bounds, const Distance& shape, const Distance& clip, const Paint& paint) {
    painter.FillDistance(bounds, [&](Vec2 p) { return std::max(shape(p), clip(p)); }, paint);
}

void FillTurnedEllipse(Painter& painter, Vec2 center, Vec2 radii, float degrees, const Paint& paint) {
    float r = std::max(radii.x, radii.y);
    painter.FillDistance({center.x - r, center.y - r, 2 * r, 2 * r},
                         [&](Vec2 p) { return EllipseDistance(p, center, radii, degrees); }, paint);
}

void KeepInsideCircle(Painter& painter, Vec2 center, float radius) {
    render::RgbaImage& image = painter.target();
    float scale = painter.scale();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            float d = (Vec2{(x + 0.5f) / scale, (y + 0.5f) / scale} - center).Length() * scale - radius * scale;
            float keep = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (keep >= 1) continue;
            render::Rgba8 p = image.At(x, y);
            p.a = static_cast<uint8_t>(std::lround(p.a * keep));
            image.Set(x, y, p);
        }
}

int BakeFactor(int width, int height) { return std::min(width, height) <= 32 ? 2 : 1; }

render::RgbaImage BakePixels(int width, int height, float unitsAcross, const std::function<void(Painter&)>& draw) {
    const int factor = BakeFactor(width, height);
    render::RgbaImage image(width * factor, height * factor);
    const float scale = unitsAcross > 0 ? static_cast<float>(width * factor) / unitsAcross : static_cast<float>(factor);
    Painter painter(image, scale);
    draw(painter);
    // Two returns, not ?:, so the full-size picture is moved out rather than copied.
    if (factor > 1) return image.Downscaled(factor);
    return image;
}

namespace {

// A texture that hands out `packed` the first time its pixels are wanted and calls `redraw`
// every later time.
std::shared_ptr<render::Texture> PackedTexture(const std::string& name, PackedPixels packed,
                                               std::function<render::RgbaImage()> redraw) {
    const int width = packed.width(), height = packed.height();
    auto waiting = std::make_shared<PackedPixels>(std::move(packed));
    auto pixels = [waiting = std::move(waiting), redraw = std::move(redraw)]() mutable {
        if (waiting) {
            render::RgbaImage image = waiting->Unpack();
            waiting.reset();   // once uploaded the renderer holds them; later wants draw again
            if (!image.empty()) return image;
        }
        return redraw();
    };
    return std::make_shared<render::Texture>(width, height, std::move(pixels), name);
}

} // namespace

std::shared_ptr<render::Sprite> Bake(const std::string& name, int width, int height, float pixelsPerUnit,
                                     std::function<void(Painter&)> draw, float unitsAcross, Vec2 pivot) {
    auto render = [width, height, unitsAcross, draw = std::move(draw)] { return BakePixels(width, height, unitsAcross, draw); };
    render::RgbaImage image = render();
    PackedPixels packed = PackedPixels::Pack(image);
    std::shared_ptr<render::Texture> texture;
    if (packed.empty()) {
        // It would not pack: it waits as drawn.
        texture = std::make_shared<render::Texture>(std::move(image), name);
        texture->DropPixelsOnUpload(std::move(render));
    } else {
        image = render::RgbaImage();   // only the packed copy waits
        texture = PackedTexture(name, std::move(packed), std::move(render));
    }
    return render::Sprite::Create(std::move(texture), pixelsPerUnit, pivot, name);
}

std::shared_ptr<render::Sprite> BakeShownAtOnce(const std::string& name, int width, int height, float pixelsPerUnit,
                                                std::function<void(Painter&)> draw, float unitsAcross, Vec2 pivot) {
    auto render = [width, height, unitsAcross, draw = std::move(draw)] { return BakePixels(width, height, unitsAcross, draw); };
    auto texture = std::make_shared<render::Texture>(render(), name);
    texture->DropPixelsOnUpload(std::move(render));
    return render::Sprite::Create(std::move(texture), pixelsPerUnit, pivot, name);
}

} // namespace mb::art
