// The background's bands (see BackgroundCover.h). A band's sprite is a one-pixel strip of the
// picture's texture, a few pixels in from its edge (the very edge is blended with nothing).
#include "Script/Camera/BackgroundCover.h"

#include "platform/engine/Object.h"
#include "platform/render/Texture.h"

#include <map>
#include <memory>
#include <utility>

using namespace mb;

namespace {

enum Side { kLeft, kRight, kBottom, kTop };

// The strips are made once per picture and side, and shared by every game scene.
std::shared_ptr<render::Sprite> EdgeStrip(const std::shared_ptr<render::Sprite>& picture, int side) {
    static std::map<std::pair<const render::Sprite*, int>, std::shared_ptr<render::Sprite>> strips;
    if (!picture || !picture->texture) return nullptr;
    auto& strip = strips[{picture.get(), side}];
    if (strip) return strip;
    const Rect r = picture->pixelRect();
    constexpr float kInset = 3;
    if (r.w < 2 * kInset + 1 || r.h < 2 * kInset + 1) return nullptr;
    Rect part = r;
    Vec2 pivot{0.5f, 0.5f};
    switch (side) {
    case kLeft: part = {r.x + kInset, r.y, 1, r.h}, pivot = {1, 0.5f}; break;
    case kRight: part = {r.x + r.w - 1 - kInset, r.y, 1, r.h}, pivot = {0, 0.5f}; break;
    case kBottom: part = {r.x, r.y + r.h - 1 - kInset, r.w, 1}, pivot = {0.5f, 1}; break;   // rows count from the top
    default: part = {r.x, r.y + kInset, r.w, 1}, pivot = {0.5f, 0}; break;
    }
    strip = render::Sprite::Create(picture->texture, picture->pixelsPerUnit, pivot, picture->name + "_edge");
    strip->rect = part;
    return strip;
}

} // namespace

void BackgroundCover::Start() {
    if (!source || !source->sprite) return;
    const Vec2 size = source->sprite->worldSize();
    const float ppu = source->sprite->pixelsPerUnit > 0 ? source->sprite->pixelsPerUnit : 100;
    const char* names[] = {"band_Left", "band_Right", "band_Bottom", "band_Top"};
    for (int side = 0; side < 4; ++side) {
        engine::Object* o = source->gameObject()->CreateChild(names[side]);
        const bool across = side == kLeft || side == kRight;
        const float sign = side == kLeft || side == kBottom ? -1.0f : 1.0f;
        // Two pixels over the picture's own edge, which the filtering blends with nothing.
        const float overlap = 2 / ppu;
        o->transform().localPosition =
            across ? Vec3{sign * (size.x / 2 - overlap), 0, 0} : Vec3{0, sign * (size.y / 2 - overlap), 0};
        // One pixel stretched over the reach; the rows reach a few pixels past the picture's sides
        // too, so that rounding leaves no bare column where the picture meets the window's edge.
        const float widen = 1 + 8 / (size.x * ppu);
        o->transform().localScale = across ? Vec3{reach * ppu, 1, 1} : Vec3{widen, reach * ppu, 1};
        bands_[static_cast<size_t>(side)] = o->AddComponent<render::SpriteRenderer>();
    }
    Follow();
}

void BackgroundCover::Update() { Follow(); }

void BackgroundCover::Follow() {
    if (!source) return;
    for (int side = 0; side < 4; ++side) {
        render::SpriteRenderer* band = bands_[static_cast<size_t>(side)];
        if (!band) continue;
        band->sprite = EdgeStrip(source->sprite, side);
        band->color = source->color;
        band->sortingOrder = source->sortingOrder;
    }
}
