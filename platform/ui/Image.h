// An image element: a sprite stretched over its rect (or nine-sliced by the sprite's border), or a
// plain colour when it has no sprite.
#pragma once

#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

#include <memory>

namespace mb::ui {

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced };

    std::shared_ptr<render::Sprite> sprite;
    Type type = Type::Simple;
    /// Scales the nine-slice border (texture pixels × canvas scale × this).
    float borderScale = 1;

    void Draw(render::Renderer& renderer, const UiNode& node) override;
};

} // namespace mb::ui
