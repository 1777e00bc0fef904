// The merge burst: its sparks grow and fade out over a short game-time span.
#include "Script/Game/CS_Eff_MergeBubble.h"

#include "platform/engine/Engine.h"
#include "platform/render/SpriteRenderer.h"

using namespace mb;

void CS_Eff_MergeBubble::Play() {
    playing_ = true;
    elapsed_ = 0;
    for (auto* p : particles) {
        p->gameObject()->SetActive(true);
        p->color.a = 1;
    }
}

void CS_Eff_MergeBubble::Update() {
    if (!playing_) return;
    elapsed_ += engine::Time::deltaTime();
    // Progress capped at 1, so a long last frame cannot push alpha below 0 or the scale past 1.4.
    // With duration 0.35 and 0.07 s elapsed, t is 0.2, alpha 0.8 and the scale 0.76.
    const float t = static_cast<float>(std::min(1.0, elapsed_ / duration));
    for (auto* p : particles) {
        p->color.a = 1 - t;
        p->gameObject()->transform().localScale = Vec3{1, 1, 1} * (0.6f + 0.8f * t);
    }
    if (t >= 1) {
        playing_ = false;
        for (auto* p : particles) p->gameObject()->SetActive(false);
    }
}
