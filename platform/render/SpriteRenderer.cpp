// Sprite renderers: the draw list and the world-to-screen placement of one sprite.
#include "platform/render/SpriteRenderer.h"

#include "platform/engine/DrawPose.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace mb::render {

namespace {

std::vector<SpriteRenderer*>& Renderers() {
    static std::vector<SpriteRenderer*> renderers;
    return renderers;
}

} // namespace

SpriteRenderer::SpriteRenderer() { Renderers().push_back(this); }

SpriteRenderer::~SpriteRenderer() { std::erase(Renderers(), this); }

void SpriteRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    shared_ = material ? std::move(material) : Material::Default();
    own_.reset();
}

Material& SpriteRenderer::material() {
    if (!own_) own_ = std::make_unique<Material>(*shared_);
    return *own_;
}

std::vector<SpriteRenderer*> SpriteRenderer::DrawList() {
    std::vector<SpriteRenderer*> list;
    for (SpriteRenderer* r : Renderers())
        if (r->sprite && r->isActiveAndEnabled()) list.push_back(r);
    // The registry is in creation order; a stable sort keeps it among equal orders.
    std::stable_sort(list.begin(), list.end(),
                     [](const SpriteRenderer* a, const SpriteRenderer* b) { return a->sortingOrder < b->sortingOrder; });
    return list;
}

bool SpriteRenderer::DrawPlace(const engine::Object& object, Vec3& position, float& rotation) {
    // Bodies move in steps; drawn between the last two so motion stays smooth at any frame rate.
    const engine::DrawPoseSource* source = engine::CurrentDrawPoseSource();
    Vec3 p;
    float r = 0;
    if (!source || !source->DrawPose(object, p, r)) return false;
    position = p;
    rotation = r;
    return true;
}

void SpriteRenderer::Draw(Renderer& renderer, const Camera& camera) const {
    const engine::Object* object = gameObject();
    if (!object || !sprite) return;
    const Material& m = drawMaterial();
    const MaterialDraw* kind = Material::FindKind(m.kind());
    // A tint whose alpha rounds to no byte leaves the plain kind nothing to draw; other kinds may
    // draw colours of their own, so they still run.
    if (color.a * 255.0f < 0.5f && (!kind || m.kind() == "Default")) return;
    Vec3 scale = object->lossyScale();
    Vec2 size = sprite->worldSize();
    float ppu = camera.pixelsPerUnit();
    float w = size.x * std::fabs(scale.x) * ppu, h = size.y * std::fabs(scale.y) * ppu;
    bool mirrorX = flipX != (scale.x < 0), mirrorY = flipY != (scale.y < 0);
    // The pivot stays on the object's position; a mirrored sprite extends to the other side of it.
    float px = mirrorX ? 1 - sprite->pivot.x : sprite->pivot.x;
    float py = mirrorY ? sprite->pivot.y : 1 - sprite->pivot.y;
    Vec2 pivot{px * w, py * h};
    Vec3 place = object->position();
    float turn = object->rotation();
    DrawPlace(*object, place, turn);
    Vec3 at = camera.WorldToScreenPoint(place);
    SpriteDraw draw{renderer, camera, *this, {at.x - pivot.x, at.y - pivot.y, w, h}, pivot, -turn, color, mirrorX, mirrorY};
    if (kind) {
        (*kind)(draw);
        return;
    }
    static std::set<std::string> reported;
    if (reported.insert(m.kind()).second) log::Error("material kind not registered, drawn as Default: " + m.kind());
    DrawDefault(draw);
}

} // namespace mb::render
