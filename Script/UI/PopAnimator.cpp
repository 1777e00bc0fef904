/*
 * Runs one timed scale pop: Play restarts the clock, Update advances it and applies ScaleAt until
 * the time is up, and OnDisable cuts it short at full size.
 */
#include "Script/UI/PopAnimator.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/log/Log.h"

#include <algorithm>

using mb::engine::Time;

void PopAnimator::Play(const std::string& state) {
    if (state != stateName_) {
        mb::log::Warning(animatorName_ + ": no state \"" + state + "\"");
        return;
    }
    playing_ = state;
    elapsed_ = 0;
    if (AppliesAtStart()) Apply(0);
}

void PopAnimator::Update() {
    if (playing_.empty()) return;
    elapsed_ += clock_ == Clock::Game ? Time::deltaTime() : Time::unscaledDeltaTime();
    // Capped so that a long frame still lands on the end scale: 0.4 s into a 0.35 s state gives 1,
    // not 1.14.
    const double t = std::min(1.0, elapsed_ / seconds_);
    Apply(t);
    if (t >= 1) playing_.clear();
}

void PopAnimator::Apply(double t) {
    const float s = ScaleAt(t);
    Target()->transform().localScale = {s, s, 1};
}

void PopAnimator::OnDisable() {
    // Shown again, the target must not come back half-popped.
    playing_.clear();
    Target()->transform().localScale = {1, 1, 1};
}
