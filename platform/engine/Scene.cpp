// Scenes and the SceneManager facade over the running engine.
#include "platform/engine/Scene.h"

#include "platform/engine/EngineCore.h"
#include "platform/log/Log.h"

namespace mb::engine {

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() = default;

Object* Scene::CreateObject(std::string name, bool active) {
    auto object = std::make_unique<Object>(this, std::move(name));
    object->activeSelf_ = active;
    Object* raw = object.get();
    roots_.push_back(std::move(object));
    return raw;
}

Object* Scene::FindObject(const std::string& name) const {
    for (auto& root : roots_) {
        if (root->name() == name) return root.get();
        if (Object* found = root->FindChild(name)) return found;
    }
    return nullptr;
}

void SceneManager::Register(const std::string& name, SceneBuilder builder) {
    Core().builders[name] = std::move(builder);
}

AsyncOperation SceneManager::LoadScene(const std::string& name, LoadMode mode) {
    AsyncOperation op;
    if (!Core().RequestLoad(name, mode, op.done_)) {
        *op.done_ = true;
    }
    return op;
}

bool SceneManager::UnloadScene(const std::string& name) {
    for (auto& scene : Core().scenes) {
        if (scene->name() == name) return Core().UnloadNow(scene.get());
    }
    return false;
}

AsyncOperation SceneManager::UnloadSceneAsync(const std::string& name) {
    AsyncOperation op;
    Core().pendingUnloads.push_back({name, op.done_});
    return op;
}

int SceneManager::sceneCount() { return static_cast<int>(Core().scenes.size()); }

Scene* SceneManager::GetSceneAt(int index) {
    auto& scenes = Core().scenes;
    if (index < 0 || index >= static_cast<int>(scenes.size())) return nullptr;
    return scenes[static_cast<size_t>(index)].get();
}

Scene* SceneManager::GetSceneByName(const std::string& name) {
    for (auto& scene : Core().scenes) {
        if (scene->name() == name) return scene.get();
    }
    return nullptr;
}

bool SceneManager::SetActiveScene(Scene* scene) {
    for (auto& listed : Core().scenes) {
        if (listed.get() == scene) {
            Core().activeScene = scene;
            return true;
        }
    }
    return false;
}

Scene* SceneManager::GetActiveScene() { return Core().activeScene; }

} // namespace mb::engine
