// The engine: time, input state, scenes, sequences and the frame loop.
//
// One frame:
//   0. pending scene loads and unloads complete (builders run, creation callbacks);
//   1. events: input and the application's focus and pause notices;
//   2. physics steps due (0.02 s of game time each, none while the time scale is 0): each
//      runs the per-step callbacks, steps the world, then delivers the buffered contacts;
//   3. per-frame callbacks, in creation order;
//   4. sequences waiting for the next frame, for time or for a condition resume;
//   5. render;
//   6. sequences waiting for the end of the frame resume; destroyed objects are freed.
// Start callbacks run before the first per-step or per-frame callback of a component.
#pragma once

#include "platform/engine/GameTime.h"
#include "platform/engine/Math.h"
#include "platform/engine/Scene.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mb::engine {

class Component;

/// Back is the device back key (Escape on the desktop); Backspace and Enter edit a focused input field.
enum class Key { None, Back, Left, Right, Up, Down, A, Backspace, Enter };
enum class RuntimePlatform { Android, IPhonePlayer, WindowsEditor };

/// One input or application notice, applied in the events phase of the next frame.
struct InputEvent {
    /// Text: typed text, committed; Composition: the input method's text being composed (empty
    /// when the composition ends), shown but not yet typed.
    enum class Type { PointerDown, PointerMove, PointerUp, KeyDown, Focus, Pause, Action, Text, Composition };
    Type type = Type::PointerMove;
    Vec2 position;    // screen pixels, origin top left (pointer events)
    Key key = Key::None;
    bool value = false;   // focus or pause
    std::function<void()> action;   // Action: runs in the events phase, in queue order
    std::string text;     // Text and Composition: UTF-8 as it came, unchecked
};

/// Game time and its one global scale.
class Time {
public:
    /// The scaled game clock; inside a physics step, the time of that step.
    static GameTime time();
    /// Seconds of the current frame (or of the step, inside a physics step), scaled.
    static double deltaTime();
    static double unscaledDeltaTime();
    static float timeScale();
    /// 1 runs game time, 0 stops it.
    static void SetTimeScale(float scale);
    static uint64_t frameCount();
    /// How far game time has run past the last physics step, as a fraction of a step (0 to 1):
    /// what drawing uses to place bodies between the last two steps.
    static double fixedStepFraction();
    static constexpr double kFixedStep = 0.02;
};

/// The pointer and keys as of this frame's events.
class Input {
public:
    static Vec2 pointerPosition();
    static bool pointerHeld();
    static bool pointerDown();   // pressed this frame
    static bool pointerUp();     // released this frame
    static bool GetKeyDown(Key key);
};

class Application {
public:
    static void Quit();
    static bool quitRequested();
    static void SetTargetFrameRate(int fps);
    static int targetFrameRate();
    static RuntimePlatform platform();
    static bool isFocused();
};

/// Hooks by which the other platform layers join the frame.
struct FrameHooks {
    /// Phase 1, once per event, after the input state has taken it (the UI's hit-testing).
    std::function<void(const InputEvent&)> onEvent;
    /// Phase 2: advance the physics world by one step and deliver its contacts.
    std::function<void(double step)> stepPhysics;
    /// Phase 5.
    std::function<void()> render;
};

class EngineCore;

/// Owns a run of the game. Exactly one exists at a time; the static facades above use it.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();

    /// Adds a hook set; hooks run in the order added. Returns its id for RemoveHooks.
    /// Never call from inside a hook.
    int AddHooks(FrameHooks hooks);
    /// Removes a hook set; it runs no more from this call on (it is freed at the end of the frame).
    void RemoveHooks(int id);
    /// Queues an event for the next frame's events phase.
    void PostEvent(const InputEvent& event);
    /// Runs one frame that lasted `unscaledSeconds` of real time.
    void RunFrame(double unscaledSeconds);
    void SetPlatform(RuntimePlatform platform);

    EngineCore& core() { return *core_; }

private:
    std::unique_ptr<EngineCore> core_;
};

/// The first active object named `name`, depth first through the listed scenes, or nullptr.
Object* FindObject(const std::string& name);
/// Every live component, in creation order (hidden ones included).
std::vector<Component*> AllComponents();

} // namespace mb::engine
