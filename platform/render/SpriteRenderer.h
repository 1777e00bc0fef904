// Sprite renderers: draw a sprite at their object's world position, rotation and scale, tinted
// by a colour, through a material. Sprites draw in increasing sortingOrder, and in creation order
// among equal orders.
#pragma once

#include "platform/engine/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

#include <memory>
#include <vector>

namespace mb::render {

class SpriteRenderer : public engine::Component {
public:
    SpriteRenderer();
    ~SpriteRenderer() override;

    std::shared_ptr<Sprite> sprite;
    Color color = Color::White();
    int sortingOrder = 0;
    bool flipX = false;
    bool flipY = false;

    /// The material shared with other renderers (the default one unless set).
    Material* sharedMaterial() const { return shared_.get(); }
    /// Shares `material`; this renderer's own copy, if it had one, is dropped.
    void SetSharedMaterial(std::shared_ptr<Material> material);
    /// This renderer's own material, copied from the shared one on first use, so that
    /// setting its parameters changes only this renderer.
    Material& material();
    /// The material the renderer draws with: its own copy, else the shared one.
    const Material& drawMaterial() const { return own_ ? *own_ : *shared_; }

    /// Every active and enabled renderer with a sprite, in draw order.
    static std::vector<SpriteRenderer*> DrawList();
    /// Where `object` is drawn: a moving physics body (or an object under one) between its last
    /// two steps; otherwise left as given. True when it was moved.
    static bool DrawPlace(const engine::Object& object, Vec3& position, float& rotation);
    /// Draws this renderer through `camera`.
    void Draw(Renderer& renderer, const Camera& camera) const;

private:
    std::shared_ptr<Material> shared_ = Material::Default();
    std::unique_ptr<Material> own_;
};

} // namespace mb::render
