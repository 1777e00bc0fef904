// Extends a background sprite past its own edges so that it covers any screen shape: four bands
// beside it draw its outermost pixel rows and columns stretched outward, so the sky runs on above
// it and the sky and meadow run on at its sides. The bands follow the picture, its tint and its
// shown state every frame (a skin or the sunset may change them).
#pragma once

#include "platform/engine/Component.h"
#include "platform/render/SpriteRenderer.h"

#include <array>

class BackgroundCover : public mb::engine::Component {
public:
    /// The picture the bands extend (on this object).
    mb::render::SpriteRenderer* source = nullptr;
    /// How far each band reaches past the picture's edge, in the picture's world units at scale 1.
    float reach = 40;

protected:
    void Start() override;
    void Update() override;

private:
    void Follow();

    // Left, right, bottom, top.
    std::array<mb::render::SpriteRenderer*, 4> bands_{};
};
