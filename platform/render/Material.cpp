// Material parameters and the registry of material kinds.
#include "platform/render/Material.h"

#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"

namespace mb::render {

namespace {

// Built on first use, so a kind can be registered even during static initialisation, and "Default"
// is there from the start. Map nodes don't move, so a pointer from FindKind survives later
// registrations; registering the same name again swaps the draw behind it.
std::map<std::string, MaterialDraw>& Kinds() {
    static std::map<std::string, MaterialDraw> kinds{{"Default", DrawDefault}};
    return kinds;
}

} // namespace

Material::Material(std::string name, std::string kind) : name_(std::move(name)), kind_(std::move(kind)) {}

float Material::GetFloat(const std::string& parameter, float fallback) const {
    auto it = floats_.find(parameter);
    // Looks up without inserting, so a read never makes HasFloat true; a stored 0 comes back as 0,
    // not as the fallback.
    return it == floats_.end() ? fallback : it->second;
}

void Material::SetFloat(const std::string& parameter, float value) { floats_[parameter] = value; }

bool Material::HasFloat(const std::string& parameter) const { return floats_.count(parameter) != 0; }

void Material::RegisterKind(const std::string& kind, MaterialDraw draw) { Kinds()[kind] = std::move(draw); }

const MaterialDraw* Material::FindKind(const std::string& kind) {
    auto it = Kinds().find(kind);
    return it == Kinds().end() ? nullptr : &it->second;
}

std::shared_ptr<Material> Material::Default() {
    // Every caller shares this one instance, so a SetFloat or SetName on it shows for all holders.
    static auto material = std::make_shared<Material>("Default");
    return material;
}

void DrawDefault(const SpriteDraw& draw) {
    const Sprite* sprite = draw.sprite.sprite.get();
    // A renderer with no sprite, or a sprite with no texture, draws nothing.
    if (!sprite || !sprite->texture) return;
    Rect source = sprite->pixelRect();
    draw.renderer.DrawTexture(*sprite->texture, &source, draw.screenRect, draw.degrees, draw.screenPivot,
                              draw.flipX, draw.flipY, draw.color);
}

} // namespace mb::render
