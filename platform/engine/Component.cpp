// Components: enable switch and sequence ownership.
#include "platform/engine/Component.h"

#include "platform/engine/EngineCore.h"

#include <atomic>

namespace mb::engine {
namespace {
// Gives each component a number from a shared atomic counter starting at 1, runs the enable hooks
// when the switch changes on an awoken component in an active object, and hands sequences to the
// engine core with the component as owner.
std::atomic<uint64_t> nextCreationIndex{1};
} // namespace

Component::Component() : creationIndex_(nextCreationIndex++) {}

Component::~Component() { life_->alive = false; }

void Component::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    ++Core().activationChanges;
    // The new flag is kept even when no hook runs, for example before the component has awoken.
    if (!awoken_ || !object_ || !object_->activeInHierarchy()) return;
    if (enabled) OnEnable();
    else OnDisable();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && life_->alive && object_ && object_->activeInHierarchy();
}

SequenceHandle Component::StartSequence(const std::string& name, Sequence sequence) {
    return Core().StartSequence(this, name, std::move(sequence));
}

void Component::StopSequence(const std::string& name) { Core().StopSequences(this, &name); }

void Component::StopAllSequences() { Core().StopSequences(this, nullptr); }

} // namespace mb::engine
