// Objects: activation, the hierarchy, world transforms and component attachment.
#include "platform/engine/Object.h"

#include "platform/engine/Component.h"
#include "platform/engine/EngineCore.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace mb::engine {
namespace {

std::atomic<uint64_t> nextObjectId{1};

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

Vec2 Rotate(Vec2 v, float degrees) {
    const float r = degrees * kDegToRad;
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

} // namespace

Object::Object(Scene* scene, std::string name) : scene_(scene), name_(std::move(name)), id_(nextObjectId++) {}

Object::~Object() = default;

bool Object::activeInHierarchy() const {
    for (const Object* o = this; o; o = o->parent_) {
        if (!o->activeSelf_ || !o->life_->alive) return false;
    }
    return true;
}

void Object::SetActive(bool active) {
    if (active == activeSelf_ || destroyed()) return;
    const bool wasActive = activeInHierarchy();
    activeSelf_ = active;
    ++Core().activationChanges;
    const bool nowActive = activeInHierarchy();
    if (Core().building > 0) return;   // the builder's end activates the whole scene
    if (wasActive && !nowActive) OnBecameInactive();
    if (!wasActive && nowActive) OnBecameActive();
}

void Object::OnBecameActive() {
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->awoken_) Core().Awaken(c);
        if (!activeInHierarchy()) return;   // a creation callback hid us again
        if (c->enabled_) c->OnEnable();
    }
    for (size_t i = 0; i < children_.size(); ++i) {
        Object* child = children_[i].get();
        if (child->activeSelf_ && activeInHierarchy()) child->OnBecameActive();
    }
}

void Object::OnBecameInactive() {
    for (auto& c : components_) {
        Core().StopSequences(c.get(), nullptr);
        if (c->awoken_ && c->enabled_) c->OnDisable();
    }
    for (auto& child : children_) {
        if (child->activeSelf_) child->OnBecameInactive();
    }
}

void Object::MarkDestroyed() {
    if (!life_->alive) return;
    const bool wasActive = activeInHierarchy();
    for (auto& child : children_) child->MarkDestroyed();
    for (auto& c : components_) {
        Core().StopSequences(c.get(), nullptr);
        if (c->awoken_) {
            if (wasActive && c->enabled_) c->OnDisable();
            c->OnDestroy();
        }
        c->life_->alive = false;
        Core().Unregister(c.get());
    }
    life_->alive = false;
}

Object* Object::CreateChild(std::string name, bool active) {
    auto child = std::make_unique<Object>(scene_, std::move(name));
    child->parent_ = this;
    child->activeSelf_ = active;
    Object* raw = child.get();
    children_.push_back(std::move(child));
    return raw;
}

Object* Object::FindChild(const std::string& name) const {
    for (auto& child : children_) {
        if (child->name_ == name) return child.get();
        if (Object* found = child->FindChild(name)) return found;
    }
    return nullptr;
}

Vec3 Object::position() const {
    if (!parent_) return transform_.localPosition;
    const Vec3 p = parent_->position();
    const Vec3 s = parent_->lossyScale();
    const Vec2 local = Rotate({transform_.localPosition.x * s.x, transform_.localPosition.y * s.y}, parent_->rotation());
    return {p.x + local.x, p.y + local.y, p.z + transform_.localPosition.z};
}

void Object::SetPosition(Vec3 world) {
    MarkTransform();
    if (!parent_) {
        transform_.localPosition = world;
        return;
    }
    const Vec3 p = parent_->position();
    const Vec3 s = parent_->lossyScale();
    const Vec2 local = Rotate({world.x - p.x, world.y - p.y}, -parent_->rotation());
    transform_.localPosition = {s.x != 0 ? local.x / s.x : 0, s.y != 0 ? local.y / s.y : 0, world.z - p.z};
}

float Object::rotation() const {
    return parent_ ? parent_->rotation() + transform_.localRotation : transform_.localRotation;
}

void Object::SetRotation(float worldDegrees) {
    MarkTransform();
    transform_.localRotation = parent_ ? worldDegrees - parent_->rotation() : worldDegrees;
}

Vec3 Object::lossyScale() const {
    if (!parent_) return transform_.localScale;
    const Vec3 s = parent_->lossyScale();
    return {s.x * transform_.localScale.x, s.y * transform_.localScale.y, s.z * transform_.localScale.z};
}

void Object::MarkWatched() {
    // Every child moves with us, so each is marked even when this object already was.
    if (!transformMarked_) {
        transformMarked_ = true;
        // Index loop: a watcher may stop watching while it is told.
        for (size_t i = 0; i < watchers_.size(); ++i) watchers_[i]->OnTransformMarked(*this);
    }
    for (auto& child : children_)
        if (child->watchedBelow_ > 0) child->MarkWatched();
}

void Object::WatchTransform(TransformWatcher* watcher) {
    if (!watcher || std::find(watchers_.begin(), watchers_.end(), watcher) != watchers_.end()) return;
    watchers_.push_back(watcher);
    // A mark set before this watcher came would hide the next change from it.
    transformMarked_ = false;
    for (Object* o = this; o; o = o->parent_) ++o->watchedBelow_;
}

void Object::UnwatchTransform(TransformWatcher* watcher) {
    auto at = std::find(watchers_.begin(), watchers_.end(), watcher);
    if (at == watchers_.end()) return;
    watchers_.erase(at);
    for (Object* o = this; o; o = o->parent_) --o->watchedBelow_;
}

void Object::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->object_ = this;
    components_.push_back(std::move(component));
    Core().Register(raw);
    if (Core().building == 0 && activeInHierarchy()) {
        Core().Awaken(raw);
        if (raw->enabled_ && activeInHierarchy()) raw->OnEnable();
    }
}

void Object::SendCollisionEnter(const Collision& collision) {
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!activeInHierarchy()) return;   // hidden by an earlier callback
        if (c->enabled_ && c->awoken_) c->OnCollisionEnter(collision);
    }
}

} // namespace mb::engine
