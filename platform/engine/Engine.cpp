// The frame loop and the scheduler: scenes complete, events apply, physics steps run, the
// per-frame callbacks and the sequences resume in a fixed order (see Engine.h).
#include "platform/engine/Engine.h"

#include "platform/engine/EngineCore.h"
#include "platform/log/Log.h"

#include <algorithm>
#include <atomic>
#include <cassert>

namespace mb::engine {
namespace {

Engine* current = nullptr;

const GameTime kFixedStepTicks = GameTime::FromTicks(GameTime::kTicksPerSecond / 50);

} // namespace

EngineCore& Core() {
    assert(current && "no engine is running");
    return current->core();
}

// ---------------------------------------------------------------- Engine

Engine::Engine() : core_(std::make_unique<EngineCore>()) {
    assert(!current && "one engine at a time");
    current = this;
}

Engine::~Engine() {
    // Unload every scene while the engine is still current, so OnDestroy callbacks can run.
    while (!core_->scenes.empty()) core_->UnloadNow(core_->scenes.back().get());
    for (auto& running : core_->sequences) {
        if (running->handle) running->handle.destroy();
    }
    core_->sequences.clear();
    core_->graveyard.clear();
    core_.reset();
    current = nullptr;
}

Engine* Engine::Current() { return current; }

int Engine::AddHooks(FrameHooks hooks) {
    // Ids are unique across engines, so a stale id can never remove another engine's hooks.
    static std::atomic<int> nextId{1};
    const int id = nextId++;
    core_->hooks.push_back({id, std::move(hooks)});
    return id;
}

void Engine::RemoveHooks(int id) {
    for (auto& set : core_->hooks)
        if (set.id == id) set.removed = true;
}

void Engine::PostEvent(const InputEvent& event) { core_->events.push_back(event); }

void Engine::RunFrame(double unscaledSeconds) { core_->RunFrame(unscaledSeconds); }

void Engine::SetPlatform(RuntimePlatform platform) { core_->platform = platform; }

// ---------------------------------------------------------------- facades

GameTime Time::time() { return Core().inFixedStep ? Core().fixedTime : Core().time; }
double Time::deltaTime() { return Core().inFixedStep ? kFixedStep : Core().frameDelta.Seconds(); }
double Time::unscaledDeltaTime() { return Core().unscaledDelta; }
float Time::timeScale() { return Core().timeScale; }
void Time::SetTimeScale(float scale) { Core().timeScale = std::max(0.0f, scale); }
uint64_t Time::frameCount() { return Core().frame; }
double Time::fixedStepFraction() {
    if (Core().inFixedStep) return 0;
    const double f = static_cast<double>((Core().time - Core().fixedTime).Ticks()) /
                     static_cast<double>(kFixedStepTicks.Ticks());
    return std::clamp(f, 0.0, 1.0);
}

Vec2 Input::pointerPosition() { return Core().pointer; }
bool Input::pointerHeld() { return Core().pointerHeld; }
bool Input::pointerDown() { return Core().pointerDown; }
bool Input::pointerUp() { return Core().pointerUp; }
bool Input::GetKeyDown(Key key) {
    auto& keys = Core().keysDown;
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void Application::Quit() { Core().quitRequested = true; }
bool Application::quitRequested() { return Core().quitRequested; }
void Application::SetTargetFrameRate(int fps) { Core().targetFrameRate = fps; }
int Application::targetFrameRate() { return Core().targetFrameRate; }
RuntimePlatform Application::platform() { return Core().platform; }
bool Application::isFocused() { return Core().focused; }

namespace {
Object* FindActive(Object* object, const std::string& name) {
    if (!object->activeInHierarchy()) return nullptr;
    if (object->name() == name) return object;
    for (auto& child : object->children()) {
        if (Object* found = FindActive(child.get(), name)) return found;
    }
    return nullptr;
}
} // namespace

Object* FindObject(const std::string& name) {
    for (auto& scene : Core().scenes) {
        if (!scene->isLoaded()) continue;
        for (auto& root : scene->rootObjects()) {
            if (Object* found = FindActive(root.get(), name)) return found;
        }
    }
    return nullptr;
}

std::vector<Component*> AllComponents() {
    std::vector<Component*> all;
    for (Component* c : Core().registry) {
        if (c && !c->destroyed()) all.push_back(c);
    }
    return all;
}

// ---------------------------------------------------------------- EngineCore

EngineCore::EngineCore() = default;
EngineCore::~EngineCore() = default;

void EngineCore::Register(Component* component) { registry.push_back(component); }

void EngineCore::Awaken(Component* component) {
    if (component->awoken_) return;
    component->awoken_ = true;
    // Mostly the newest component; one woken later on an object shown late goes back in place.
    auto at = std::upper_bound(toStart.begin(), toStart.end(), component->creationIndex_,
                               [](uint64_t index, const Component* c) { return index < c->creationIndex_; });
    const size_t position = static_cast<size_t>(at - toStart.begin());
    toStart.insert(at, component);
    ++activationChanges;
    // A running pass does not go back: an earlier component starts in the next pass, as it would
    // have when the pass walked every component in creation order.
    if (inStartPass && position <= startCursor) ++startCursor;
    component->Awake();
}

void EngineCore::Unregister(Component*) { registryDirty = true; }

void EngineCore::DestroyObjectTree(std::unique_ptr<Object> object) {
    object->MarkDestroyed();
    graveyard.push_back(std::move(object));
}

Scene* EngineCore::RequestLoad(const std::string& name, LoadMode mode, std::shared_ptr<bool> done) {
    if (!builders.count(name)) {
        log::Error("no scene named " + name);
        return nullptr;
    }
    scenes.push_back(std::make_unique<Scene>(name));
    Scene* scene = scenes.back().get();
    pendingLoads.push_back({scene, mode, std::move(done)});
    return scene;
}

bool EngineCore::UnloadNow(Scene* scene) {
    auto it = std::find_if(scenes.begin(), scenes.end(), [&](auto& s) { return s.get() == scene; });
    if (it == scenes.end()) return false;
    std::unique_ptr<Scene> owned = std::move(*it);
    scenes.erase(it);
    std::erase_if(pendingLoads, [&](const PendingLoad& p) {
        if (p.scene != scene) return false;
        *p.done = true;
        return true;
    });
    if (activeScene == scene) activeScene = scenes.empty() ? nullptr : scenes.front().get();
    owned->loaded_ = false;
    // Children first, in reverse creation order, as a tree comes down.
    while (!owned->roots_.empty()) {
        std::unique_ptr<Object> root = std::move(owned->roots_.back());
        owned->roots_.pop_back();
        DestroyObjectTree(std::move(root));
    }
    // The scene object stays allocated until the end of the frame: objects point at it.
    sceneGraveyard.push_back(std::move(owned));
    return true;
}

void EngineCore::CompletePendingScenes() {
    auto unloads = std::move(pendingUnloads);
    pendingUnloads.clear();
    for (auto& u : unloads) {
        for (auto& scene : scenes) {
            if (scene->name() == u.name && scene->isLoaded()) {
                UnloadNow(scene.get());
                break;
            }
        }
        *u.done = true;
    }
    auto loads = std::move(pendingLoads);
    pendingLoads.clear();
    for (auto& load : loads) {
        if (*load.done) continue;   // unloaded before it completed
        if (load.mode == LoadMode::Single) {
            std::vector<Scene*> others;
            for (auto& s : scenes)
                if (s.get() != load.scene) others.push_back(s.get());
            for (Scene* s : others) UnloadNow(s);
        }
        ++building;
        builders[load.scene->name()](*load.scene);
        --building;
        load.scene->loaded_ = true;
        if (load.mode == LoadMode::Single || !activeScene) activeScene = load.scene;
        for (size_t i = 0; i < load.scene->roots_.size(); ++i) {
            Object* root = load.scene->roots_[i].get();
            if (root->activeSelf()) root->OnBecameActive();
        }
        *load.done = true;
    }
}

SequenceHandle EngineCore::StartSequence(Component* owner, const std::string& name, Sequence sequence) {
    Sequence::Handle handle = sequence.Release();
    if (!handle) return {};
    if (!owner->isActiveAndEnabled()) {
        log::Warning("sequence " + name + " not started: its object is hidden");
        handle.destroy();
        return {};
    }
    auto running = std::make_unique<Running>();
    running->owner = owner;
    running->name = name;
    running->handle = handle;
    running->done = std::make_shared<bool>(false);
    Running* raw = running.get();
    sequences.push_back(std::move(running));
    SequenceHandle result(raw->done);
    Resume(*raw);
    return result;
}

void EngineCore::Resume(Running& running) {
    running.resuming = true;
    running.handle.resume();
    running.resuming = false;
    if (running.handle.done() || running.cancelled) {
        running.handle.destroy();
        running.handle = nullptr;
        *running.done = true;
    }
}

void EngineCore::StopSequences(Component* owner, const std::string* name) {
    for (auto& running : sequences) {
        if (running->owner != owner || *running->done) continue;
        if (name && running->name != *name) continue;
        if (running->resuming) {
            running->cancelled = true;   // destroyed when it next suspends
            continue;
        }
        running->handle.destroy();
        running->handle = nullptr;
        *running->done = true;
    }
}

void EngineCore::ResumeWaiting(bool endOfFrame) {
    const size_t count = sequences.size();
    for (size_t i = 0; i < count; ++i) {
        Running& running = *sequences[i];
        if (*running.done || running.resuming) continue;
        const Wait& w = running.handle.promise().wait;
        bool ready = false;
        switch (w.kind) {
        case Wait::Kind::EndOfFrame:
            ready = endOfFrame && !(w.afterEndOfFrame && w.frame == frame);
            break;
        case Wait::Kind::Child:
            ready = !w.childDone || *w.childDone;
            break;
        case Wait::Kind::NextFrame:
            ready = !endOfFrame && w.frame < frame;
            break;
        case Wait::Kind::Seconds:
            ready = !endOfFrame && w.frame < frame && time >= w.until;
            break;
        case Wait::Kind::Until:
            ready = !endOfFrame && w.frame < frame && w.condition && w.condition();
            break;
        case Wait::Kind::None:
            break;
        }
        if (ready) Resume(running);
    }
}

void EngineCore::ReleaseFinishedSequences() {
    std::erase_if(sequences, [](const std::unique_ptr<Running>& r) { return *r->done; });
}

void EngineCore::RunStarts() {
    if (toStart.empty() || startsCheckedAt == activationChanges) return;
    const uint64_t changesSeen = activationChanges;
    inStartPass = true;
    // Entries stay put during the pass (a Start may wake more components); started and destroyed
    // ones are dropped after it.
    bool anyDone = false;
    for (startCursor = 0; startCursor < toStart.size(); ++startCursor) {
        Component* c = toStart[startCursor];
        if (c->started_ || c->destroyed()) {
            anyDone = true;
            continue;
        }
        if (!c->isActiveAndEnabled()) continue;
        c->started_ = true;
        callListsStale = true;
        anyDone = true;
        c->Start();
    }
    inStartPass = false;
    if (anyDone) std::erase_if(toStart, [](const Component* c) { return c->started_ || c->destroyed(); });
    // What a Start changed during the pass (the count moved past changesSeen) gets a pass of its own.
    startsCheckedAt = changesSeen;
}

void EngineCore::ApplyEvents() {
    pointerDown = pointerUp = false;
    keysDown.clear();
    while (!events.empty()) {
        const InputEvent event = events.front();
        events.pop_front();
        switch (event.type) {
        case InputEvent::Type::PointerDown:
            pointer = event.position;
            pointerHeld = true;
            pointerDown = true;
            break;
        case InputEvent::Type::PointerMove:
            pointer = event.position;
            break;
        case InputEvent::Type::PointerUp:
            pointer = event.position;
            pointerHeld = false;
            pointerUp = true;
            break;
        case InputEvent::Type::KeyDown:
            keysDown.push_back(event.key);
            break;
        case InputEvent::Type::Focus:
            focused = event.value;
            break;
        case InputEvent::Type::Pause:
        case InputEvent::Type::Text:
        case InputEvent::Type::Composition:
            break;
        case InputEvent::Type::Action:
            if (event.action) event.action();
            continue;
        }
        for (size_t i = 0; i < hooks.size(); ++i)
            if (!hooks[i].removed && hooks[i].hooks.onEvent) hooks[i].hooks.onEvent(event);
        if (event.type == InputEvent::Type::Focus || event.type == InputEvent::Type::Pause) {
            const size_t count = registry.size();
            for (size_t i = 0; i < count; ++i) {
                Component* c = registry[i];
                if (!c->started_ && !c->awoken_) continue;
                if (!c->isActiveAndEnabled()) continue;
                if (event.type == InputEvent::Type::Focus) c->OnApplicationFocus(event.value);
                else c->OnApplicationPause(event.value);
            }
        }
    }
}

void EngineCore::RunFixedSteps() {
    while (fixedTime + kFixedStepTicks <= time) {
        fixedTime += kFixedStepTicks;
        inFixedStep = true;
        RunStarts();
        RemakeCallLists();
        // Components made during the pass wait for the next step, as with the registry itself.
        const size_t count = fixedStepList.size();
        for (size_t i = 0; i < count; ++i) {
            Component* c = fixedStepList[i];
            if (c->started_ && !c->noFixedUpdate_ && c->isActiveAndEnabled()) c->FixedUpdate();
        }
        for (size_t i = 0; i < hooks.size(); ++i)
            if (!hooks[i].removed && hooks[i].hooks.stepPhysics) hooks[i].hooks.stepPhysics(Time::kFixedStep);
        inFixedStep = false;
    }
}

void EngineCore::RemakeCallLists() {
    if (!callListsStale) return;
    fixedStepList.clear();
    updateList.clear();
    for (Component* c : registry) {
        if (!c->started_) continue;
        if (!c->noFixedUpdate_) fixedStepList.push_back(c);
        if (!c->noUpdate_) updateList.push_back(c);
    }
    callListsStale = false;
}

void EngineCore::RunUpdates() {
    RemakeCallLists();
    const size_t count = updateList.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = updateList[i];
        if (c->started_ && !c->noUpdate_ && c->isActiveAndEnabled()) c->Update();
    }
}

void EngineCore::CompactRegistry() {
    if (!registryDirty) return;
    std::erase_if(registry, [](Component* c) { return c->destroyed(); });
    callListsStale = true;
    // Their memory goes with the graveyard right after this.
    std::erase_if(toStart, [](const Component* c) { return c->destroyed(); });
    registryDirty = false;
}

void EngineCore::RunFrame(double unscaledSeconds) {
    ++frame;
    CompletePendingScenes();
    ApplyEvents();
    unscaledDelta = unscaledSeconds;
    frameDelta = GameTime::FromSeconds(unscaledSeconds * timeScale);
    time += frameDelta;
    RunStarts();
    RunFixedSteps();
    RunStarts();
    RunUpdates();
    ResumeWaiting(false);
    for (size_t i = 0; i < hooks.size(); ++i)
        if (!hooks[i].removed && hooks[i].hooks.render) hooks[i].hooks.render();
    inEndOfFrame = true;
    ResumeWaiting(true);
    inEndOfFrame = false;
    ReleaseFinishedSequences();
    CompactRegistry();
    std::erase_if(hooks, [](const HookSet& set) { return set.removed; });
    graveyard.clear();
    sceneGraveyard.clear();
}

} // namespace mb::engine
