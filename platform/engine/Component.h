// The base class of every behaviour attached to an object. The engine calls the callbacks
// below; a component overrides the ones it needs.
#pragma once

#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Sequence.h"

#include <memory>
#include <string>

namespace mb::engine {

class Object;

/// A begin-contact between two solid colliders, as delivered to each side after the step.
struct Collision {
    Object* other = nullptr;   // the other side's object
    Component* otherCollider = nullptr;
    Component* otherBody = nullptr;
    Vec2 point;                // a contact point in world units
    Vec2 relativeVelocity;     // the other body's velocity minus this one's
};

class Component {
public:
    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Object* gameObject() const { return object_; }
    /// Unique per process, in creation order; orders per-frame and per-step callbacks.
    uint64_t creationIndex() const { return creationIndex_; }
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    /// Enabled, on an active object, and not destroyed.
    bool isActiveAndEnabled() const;
    bool destroyed() const { return !life_->alive; }

    /// Starts a sequence owned by this component. The first segment runs inside this call.
    /// A component that is not active and enabled starts nothing (the sequence is dropped).
    SequenceHandle StartSequence(const std::string& name, Sequence sequence);
    /// Ends every running sequence of this component started under `name`.
    void StopSequence(const std::string& name);
    void StopAllSequences();

    std::shared_ptr<Life> LifeToken() const { return life_; }

protected:
    /// Creation: runs once, when the object is first active after the component is added.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    /// Runs once, in the first frame the component is active and enabled, before its
    /// first per-step or per-frame callback.
    virtual void Start() {}
    /// Per frame, in creation order. These two do nothing here and mark the component as one
    /// the engine need not call again (most have neither); an override must not call them.
    virtual void Update() { noUpdate_ = true; }
    /// Per physics step (0.02 s of game time), in creation order, before the world steps.
    virtual void FixedUpdate() { noFixedUpdate_ = true; }
    /// Another solid collider began to touch one of this object's colliders.
    virtual void OnCollisionEnter(const Collision&) {}
    /// The application gained or lost focus.
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    /// The application was paused (sent to the background) or resumed.
    virtual void OnApplicationPause(bool /*paused*/) {}
    /// The component is being destroyed (its scene unloads or its object is destroyed).
    virtual void OnDestroy() {}

private:
    friend class Object;
    friend class EngineCore;

    Object* object_ = nullptr;
    uint64_t creationIndex_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool noUpdate_ = false;
    bool noFixedUpdate_ = false;
    std::shared_ptr<Life> life_ = std::make_shared<Life>();
};

} // namespace mb::engine
