// Objects of a scene: a name, an active flag, a parent and children, a transform and
// components. Objects are owned by their scene (roots) or their parent (children).
#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace mb::engine {

class Component;
class Scene;
struct Collision;

/// Position, rotation about the view axis (degrees) and scale, relative to the parent.
struct Transform {
    Vec3 localPosition;
    float localRotation = 0;
    Vec3 localScale{1, 1, 1};
};

/// Told when code changes a watched object's transform, or a parent's, while its mark is clear.
class TransformWatcher {
public:
    virtual void OnTransformMarked(Object& object) = 0;

protected:
    ~TransformWatcher() = default;
};

class Object {
public:
    Object(Scene* scene, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    /// Unique per process, in creation order.
    uint64_t id() const { return id_; }
    Scene* scene() const { return scene_; }

    /// The object's own flag.
    bool activeSelf() const { return activeSelf_; }
    /// The object and all its parents are active (and it is not destroyed).
    bool activeInHierarchy() const;
    /// Shows or hides the object. Hiding ends every sequence on its components and on those
    /// of its children; showing again does not resume them.
    void SetActive(bool active);
    bool destroyed() const { return !life_->alive; }

    Object* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
    /// Creates a child object, active unless told otherwise.
    Object* CreateChild(std::string name, bool active = true);
    /// Depth-first search of the children (not this object) for a name, hidden ones included.
    Object* FindChild(const std::string& name) const;

    /// Writable access sets the transform mark (see below): write through it at once rather
    /// than keeping the reference, and read through a const object.
    Transform& transform() {
        MarkTransform();
        return transform_;
    }
    const Transform& transform() const { return transform_; }
    /// The world position, rotation and scale, combining every parent's transform.
    Vec3 position() const;
    void SetPosition(Vec3 world);
    float rotation() const;
    void SetRotation(float worldDegrees);
    Vec3 lossyScale() const;

    /// The transform mark: set on this object and every child whenever code may have changed
    /// their world transform (writable transform(), SetPosition, SetRotation). Watchers hear of
    /// it when it goes from clear to set and clear it once they have caught up, so only moved
    /// objects cost them anything. Objects with nothing watching them or under them pay nothing.
    bool transformMarked() const { return transformMarked_; }
    void ClearTransformMark() { transformMarked_ = false; }
    void MarkTransform() {
        if (watchedBelow_ > 0) MarkWatched();
    }
    /// A watcher is told of marks from now on; it reads the transform itself for the present.
    void WatchTransform(TransformWatcher* watcher);
    void UnwatchTransform(TransformWatcher* watcher);

    /// Adds a component of type T, constructed with `args`. Its creation callback runs at once
    /// when the object is active and no scene is being built, else when the object is first
    /// active (a scene's builder sets fields before the creation callbacks run).
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }
    /// The first component of type T on this object, or nullptr.
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    /// The first component of type T on this object or the nearest parent that has one.
    template <class T>
    T* GetComponentInParent() const {
        for (const Object* o = this; o; o = o->parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    /// Every component of type T on this object and under it, depth first in child order.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive) const {
        std::vector<T*> found;
        CollectInChildren<T>(found, includeInactive);
        return found;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Calls every enabled component's contact callback, if the object is active.
    void SendCollisionEnter(const Collision& collision);

    std::shared_ptr<Life> LifeToken() const { return life_; }

private:
    friend class Scene;
    friend class EngineCore;

    template <class T>
    void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
        for (auto& child : children_) child->CollectInChildren<T>(found, includeInactive);
    }
    void Attach(std::unique_ptr<Component> component);
    void OnBecameActive();
    void OnBecameInactive();
    void MarkDestroyed();
    void MarkWatched();

    Scene* scene_;
    std::string name_;
    uint64_t id_;
    bool activeSelf_ = true;
    Object* parent_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    // Before components_, so that components leaving in their destructors still find it.
    std::vector<TransformWatcher*> watchers_;
    int watchedBelow_ = 0;   // watchers on this object and its children
    bool transformMarked_ = false;
    std::vector<std::unique_ptr<Component>> components_;
    Transform transform_;
    std::shared_ptr<Life> life_ = std::make_shared<Life>();
};

} // namespace mb::engine
