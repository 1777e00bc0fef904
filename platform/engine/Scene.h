// Scenes: named trees of objects made by registered builders. A scene is loaded alone
// (replacing every other) or on top of the loaded ones, unloaded at once or as a request,
// and one of them is the active scene, where objects created at run time are placed.
#pragma once

#include "platform/engine/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mb::engine {

class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();

    const std::string& name() const { return name_; }
    /// False from the load request until the builder has run, and after the unload.
    bool isLoaded() const { return loaded_; }
    /// Creates a root object of this scene, active unless told otherwise.
    Object* CreateObject(std::string name, bool active = true);
    const std::vector<std::unique_ptr<Object>>& rootObjects() const { return roots_; }
    /// Depth-first search of the whole scene for a name, hidden objects included.
    Object* FindObject(const std::string& name) const;

private:
    friend class EngineCore;
    std::string name_;
    bool loaded_ = false;
    std::vector<std::unique_ptr<Object>> roots_;
};

enum class LoadMode { Single, Additive };

/// A request that completes in a later frame.
class AsyncOperation {
public:
    bool isDone() const { return *done_; }
    std::shared_ptr<bool> doneFlag() const { return done_; }

private:
    friend class SceneManager;
    std::shared_ptr<bool> done_ = std::make_shared<bool>(false);
};

/// Builds a scene's objects and components and sets their fields; no behaviour lives there.
using SceneBuilder = std::function<void(Scene&)>;

/// The scene functions of the running engine.
class SceneManager {
public:
    /// Makes a scene name loadable.
    static void Register(const std::string& name, SceneBuilder builder);
    /// Requests the load of a scene. The scene is listed at once (not yet loaded); its builder
    /// runs and its components are created at the start of the next frame. Single first
    /// unloads every other scene.
    static AsyncOperation LoadScene(const std::string& name, LoadMode mode);
    /// Unloads the first loaded scene of that name at once; false when there is none.
    static bool UnloadScene(const std::string& name);
    /// Requests the unload of a scene; it completes at the start of the next frame.
    static AsyncOperation UnloadSceneAsync(const std::string& name);
    /// The listed scenes (loaded or requested), in load order.
    static int sceneCount();
    static Scene* GetSceneAt(int index);
    /// The first listed scene of that name, or nullptr.
    static Scene* GetSceneByName(const std::string& name);
    /// Objects created at run time go to the active scene; false when the scene is not listed.
    static bool SetActiveScene(Scene* scene);
    static Scene* GetActiveScene();
};

} // namespace mb::engine
