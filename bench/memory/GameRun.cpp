// The in-process game run shared by the memory and start-up benchmarks.
#include "bench/memory/GameRun.h"

#include "Script/Game/CS_PlayController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"
#include "platform/log/Log.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Lookup.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace bench {

namespace {

using mb::engine::InputEvent;

// Returns the number after the key's colon in /proc/self/status, or 0 when no line has that key.
// The colon is part of the match, so a key can't match a longer name that begins with it. For
// "VmRSS:   51200 kB" atol skips the blanks, stops at the unit and gives 51200.
long StatusKib(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
    return 0;
}

// Null both when the scene isn't found and when it has no such object; Showing accepts either.
const mb::engine::Object* Find(const char* scene, const char* name) {
    mb::engine::Scene* s = mb::engine::SceneManager::GetSceneByName(scene);
    return s ? s->FindObject(name) : nullptr;
}

bool Showing(const mb::engine::Object* object) { return object && object->activeInHierarchy(); }

} // namespace

double SecondsSince(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

long ResidentKib() { return StatusKib("VmRSS"); }
long PeakResidentKib() { return StatusKib("VmHWM"); }

long DisplayLibrariesKib() {
    static const char* const kParts[] = {"libX11", "libxcb", "libXext", "libXrender", "libXi", "libXrandr", "libXfixes",
                                         "libXcursor", "libXss", "libXxf86vm", "libGL", "libEGL", "libGLX", "libGLdispatch",
                                         "libglapi", "libgbm", "libdrm", "_dri", "dri/", "libgallium", "libLLVM",
                                         "libvulkan", "libwayland"};
    std::ifstream in("/proc/self/smaps");
    std::string line;
    // Carries the verdict on a mapping from its header line down to its fields. An address has at
    // most 16 hex digits, so a header's dash sits at index 16 or earlier. A field such as
    // AnonHugePages also starts with a hex letter, but has no dash there.
    bool display = false;
    long kib = 0;
    while (std::getline(in, line)) {
        // A mapping's header line starts with its address range; its fields follow it.
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 17) {
            display = std::any_of(std::begin(kParts), std::end(kParts),
                                  [&](const char* part) { return line.find(part) != std::string::npos; });
        } else if (display && line.rfind("Rss:", 0) == 0) {
            // Rss counts shared pages in full, so pages that other processes map too are included.
            kib += std::atol(line.c_str() + 4);
        }
    }
    return kib;
}

std::string MachineLine() {
    std::ifstream in("/proc/cpuinfo");
    std::string line, model = "unknown CPU";
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0) {
            // Skips the colon and the blank after it. The first processor's entry is enough, hence
            // the break.
            model = line.substr(line.find(':') + 2);
            break;
        }
    std::ostringstream out;
    out << model << ", " << std::thread::hardware_concurrency() << " cores";
    // Other work on the machine slows every figure: its load is part of the conditions.
    std::ifstream load("/proc/loadavg");
    std::string one;
    if (load >> one) out << ", load average " << one;
    return out.str();
}

GameRun::GameRun(bool headless, int width, int height, bool paced) : paced_(paced) {
    // The process id keeps runs in different processes apart; the removal clears what an earlier
    // process with the same id may have left.
    folder_ = std::filesystem::temp_directory_path() / ("mb-bench-run-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    Options options;
    options.headless = headless;
    options.drawEveryFrame = true;   // every frame costs what a window's would
    options.dataDir = folder_;
    options.seed = 1;
    options.width = width;
    options.height = height;
    app_ = std::make_unique<App>(options);
}

GameRun::~GameRun() {
    // The app must go before its data folder does. Left to member destruction, it would be torn
    // down only after the removal below.
    app_.reset();
    std::filesystem::remove_all(folder_);
}

bool GameRun::Init(std::string& error) {
    mb::log::SetStderr(false);
    if (!app_->Init(error)) return false;
    // Set after the set-up, so that the first paced step doesn't include the loading time.
    last_ = Clock::now();
    return true;
}

double GameRun::Frame() {
    const auto start = Clock::now();
    // As the windowed loop: the real step, a long stall counting as at most 0.1 s.
    const double dt = paced_ ? std::min(0.1, std::chrono::duration<double>(start - last_).count()) : 1.0 / 60.0;
    // Taken from the frame's start, so the next paced step covers this frame's work and its sleep.
    last_ = start;
    app_->Frame(dt);
    ++frames_;
    const int target = mb::engine::Application::targetFrameRate();
    const double spent = SecondsSince(start);
    if (paced_ && target > 0 && spent < 1.0 / target)
        std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / target - spent));
    // The sleep isn't included: at a target of 60, a frame that took 4 ms sleeps about 12.7 ms and
    // still returns 0.004.
    return spent;
}

// A loading panel or fade that can't be found counts as not covering the button.
bool GameRun::StartPressable() const {
    CS_PlayController* play = CS_PlayController::PlayController.get();
    return play && !play->b_GameOn && mb::ui::FindButton("Click_StartButton") &&
           !Showing(Find("Scene_Master", "panel_Loading")) && !Showing(Find("Scene_Master", "image_FadeOut"));
}

// Posted as an engine event, as the other inputs here are: run frames afterwards and wait for the
// result, for example with PieceHeld.
void GameRun::PressStart() {
    app_->engine().PostEvent({.type = InputEvent::Type::Action, .action = [] { mb::ui::PressButton("Click_StartButton"); }});
}

bool GameRun::PieceHeld() const {
    CS_PlayController* play = CS_PlayController::PlayController.get();
    return play && play->b_GameOn && play->CurrentBubble;
}

void GameRun::DropAt(float share) {
    const mb::render::Renderer* r = app_->renderer();
    const float w = static_cast<float>(r->width()), h = static_cast<float>(r->height());
    // The box is about 0.74 of the shown width of a portrait picture, centred.
    const float shown = std::min(w, h * 9.0f / 16.0f);
    // The factor 0.6 stays inside the box's 0.74, which keeps the ends of the range off its walls.
    // At 540x960 shown is 540, so share 0 gives x = 108, 0.5 gives 270 and 1 gives 432.
    const float x = w / 2 + (std::clamp(share, 0.0f, 1.0f) - 0.5f) * shown * 0.6f;
    const float y = h * 0.25f;
    // The press starts at the middle and the move comes before the release, so the pointer is
    // already at x when it lets go.
    app_->engine().PostEvent({InputEvent::Type::PointerDown, {w / 2, y}});
    app_->engine().PostEvent({InputEvent::Type::PointerMove, {x, y}});
    app_->engine().PostEvent({InputEvent::Type::PointerUp, {x, y}});
}

void GameRun::EndGame() {
    // The controller is looked up when the action runs, not when it is posted; without one,
    // nothing happens.
    app_->engine().PostEvent({.type = InputEvent::Type::Action, .action = [] {
        if (CS_PlayController::PlayController) CS_PlayController::PlayController->GameOver();
    }});
}

bool GameRun::GameOverPanelShown() const {
    CS_PlayController* play = CS_PlayController::PlayController.get();
    return play && Showing(play->panel_GameOver.get());
}

void GameRun::PressRetry() {
    app_->engine().PostEvent({.type = InputEvent::Type::Action, .action = [] { mb::ui::PressButton("go_Button_Retry_Wide"); }});
}

} // namespace bench
