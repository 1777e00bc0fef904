// A small animator with one named state that pops its target's scale over a short time, then
// leaves it at full size. The bomb button and the reward popup's cards each have one.
#pragma once

#include "platform/engine/Component.h"

#include <string>

class PopAnimator : public mb::engine::Component {
public:
    /// What the state moves; unset moves this object.
    mb::engine::Object* target = nullptr;

    /// Starts `state` from its beginning; a name other than the animator's own is ignored with a
    /// warning. Main thread.
    void Play(const std::string& state);
    /// The state playing now, or "" once it has ended.
    const std::string& playing() const { return playing_; }

protected:
    enum class Clock { Game, Real };
    PopAnimator(std::string animatorName, std::string stateName, double seconds, Clock clock)
        : animatorName_(std::move(animatorName)), stateName_(std::move(stateName)), seconds_(seconds),
          clock_(clock) {}

    /// The target's scale at `t` (0 to 1) through the state.
    virtual float ScaleAt(double t) const = 0;
    /// Whether the state's first frame is set at once, so the target never shows at full size
    /// before the pop.
    virtual bool AppliesAtStart() const { return false; }

    void Update() override;
    void OnDisable() override;

private:
    mb::engine::Object* Target() { return target ? target : gameObject(); }
    void Apply(double t);

    std::string animatorName_;
    std::string stateName_;
    double seconds_;
    Clock clock_;
    std::string playing_;
    double elapsed_ = 0;
};
