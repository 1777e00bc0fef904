// The engine's inner state: the scene list, the component registry in creation order, the
// sequence scheduler, time and input. Only the engine's own sources include this header.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mb::engine {

class EngineCore {
public:
    EngineCore();
    ~EngineCore();

    // Scenes.
    std::map<std::string, SceneBuilder> builders;
    std::vector<std::unique_ptr<Scene>> scenes;   // listed scenes, in load order
    Scene* activeScene = nullptr;
    struct PendingLoad {
        Scene* scene;
        LoadMode mode;
        std::shared_ptr<bool> done;
    };
    std::vector<PendingLoad> pendingLoads;
    struct PendingUnload {
        std::string name;
        std::shared_ptr<bool> done;
    };
    std::vector<PendingUnload> pendingUnloads;
    int building = 0;   // >0 while a builder runs: creation callbacks wait for it

    // Components in creation order; destroyed entries are removed at the end of the frame.
    std::vector<Component*> registry;
    bool registryDirty = false;
    // The registry's started components that may want FixedUpdate, and those that may want
    // Update, in the same order: most components never override them (or never start), and a
    // frame walks the first list once a physics step. Remade when a component starts or goes
    // (a new one is not started).
    std::vector<Component*> fixedStepList;
    std::vector<Component*> updateList;
    bool callListsStale = true;
    // Awoken components not yet started, in creation order: the only ones a start pass looks at.
    std::vector<Component*> toStart;
    size_t startCursor = 0;      // the entry the running start pass is at
    bool inStartPass = false;
    // Counts what may let a waiting component start (an object shown, a component enabled or
    // woken); a start pass that found every entry waiting is not run again until it moves.
    uint64_t activationChanges = 0;
    uint64_t startsCheckedAt = ~uint64_t{0};
    // Objects and components whose memory is freed at the end of the frame.
    std::vector<std::unique_ptr<Object>> graveyard;
    std::vector<std::unique_ptr<Scene>> sceneGraveyard;

    // Time.
    GameTime time;            // scaled game clock
    GameTime fixedTime;
    GameTime frameDelta;      // scaled
    double unscaledDelta = 0;
    float timeScale = 1;
    bool inFixedStep = false;
    uint64_t frame = 0;
    bool inEndOfFrame = false;

    // Input.
    std::deque<InputEvent> events;
    Vec2 pointer;
    bool pointerHeld = false, pointerDown = false, pointerUp = false;
    std::vector<Key> keysDown;
    bool focused = true;

    // Application.
    bool quitRequested = false;
    int targetFrameRate = -1;
    RuntimePlatform platform = RuntimePlatform::WindowsEditor;
    struct HookSet {
        int id;
        FrameHooks hooks;
        bool removed = false;
    };
    std::vector<HookSet> hooks;

    // Sequences.
    struct Running {
        Component* owner;
        std::string name;
        Sequence::Handle handle;
        std::shared_ptr<bool> done;
        bool resuming = false;
        bool cancelled = false;
    };
    std::vector<std::unique_ptr<Running>> sequences;

    void RunFrame(double unscaledSeconds);

    // Object and component life.
    void Register(Component* component);
    void Awaken(Component* component);
    void Unregister(Component* component);
    void DestroyObjectTree(std::unique_ptr<Object> object);

    // Scenes.
    Scene* RequestLoad(const std::string& name, LoadMode mode, std::shared_ptr<bool> done);
    bool UnloadNow(Scene* scene);
    void CompletePendingScenes();

    // Sequences.
    SequenceHandle StartSequence(Component* owner, const std::string& name, Sequence sequence);
    void StopSequences(Component* owner, const std::string* name);
    void Resume(Running& running);
    void ResumeWaiting(bool endOfFrame);
    void ReleaseFinishedSequences();

private:
    void RunStarts();
    void ApplyEvents();
    void RunFixedSteps();
    void RemakeCallLists();
    void RunUpdates();
    void CompactRegistry();
};

EngineCore& Core();

} // namespace mb::engine
