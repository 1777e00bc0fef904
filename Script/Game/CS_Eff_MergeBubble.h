// The merge effect: a short burst of sparks drawn by world sprites, pooled by the play
// controller (10 per game scene) and replayed at each merge's midpoint.
#pragma once

#include "platform/engine/Component.h"

#include <vector>

namespace mb::render { class SpriteRenderer; }

class CS_Eff_MergeBubble : public mb::engine::Component {
public:
    /// The burst's sprites (children of the effect's object), laid out by the scene.
    std::vector<mb::render::SpriteRenderer*> particles;
    float duration = 0.35f;

    /// Restarts the burst at the effect's current place and scale; main thread.
    void Play();
    /// True from Play until the burst has faded.
    bool playing() const { return playing_; }

protected:
    void Update() override;

private:
    bool playing_ = false;
    double elapsed_ = 0;
};
