// Start-up of a run and the windowed loop (SDL events in, frames paced to the target rate).
#include "app/App.h"

#include "Script/CS_FirebaseController.h"
#include "Script/UI/InGame/CS_UI_Share.h"

#include "platform/data/DataStore.h"
#include "platform/device/DataFolder.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/firebase/Backend.h"
#include "platform/log/Log.h"
#include "platform/audio/Audio.h"
#include "platform/haptics/Haptics.h"
#include "platform/render/DriverPreload.h"
#include "platform/render/Renderer.h"
#include "platform/sdk/LocalNotifications.h"
#include "platform/services/Services.h"
#include "platform/settings/Settings.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiPass.h"
#include "scenes/BuildConfig.h"
#include "scenes/GameUi.h"
#include "scenes/Scenes.h"
#include "scenes/art/Art.h"
#include "scenes/art/BombArt.h"
#include "scenes/art/RankingArt.h"
#include "scenes/sound/SoundBank.h"

#include <SDL.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <mutex>

using namespace mb;

namespace {

// The window's text input follows the focused input field; the candidate list opens under it.
void WindowTextInput(bool active, Rect screen) {
    if (!active) {
        SDL_StopTextInput();
        return;
    }
    SDL_Rect rect{static_cast<int>(screen.x), static_cast<int>(screen.y), static_cast<int>(screen.w),
                  static_cast<int>(screen.h)};
    SDL_SetTextInputRect(&rect);
    if (!SDL_IsTextInputActive()) SDL_StartTextInput();
}

} // namespace

App::App(Options options) : options_(std::move(options)) {}

App::~App() {
    if (warmUp_.valid()) warmUp_.wait();
    JoinBackend();   // an Init that failed may have left the store opening
    render::FinishDriverPreload();   // and the driver loading
    CS_UI_Share::WaitForScreenshotWrite();   // the data folder may go right after
    ui::InputField::SetTextInputHook(nullptr);
    engine_.reset();
    backend_.reset();
    audio::Shutdown();
    haptics::Haptics::Shutdown();
    renderer_.reset();
    Services::Get() = Services{};
    device::Device::Current().ResetToDefaults();
    log::CloseFile();
}

std::filesystem::path App::DefaultAssetsFolder() { return MB_ASSETS_DIR; }

bool App::quitRequested() const { return quit_ || engine::Application::quitRequested(); }

bool App::Init(std::string& error) {
    // A window's opening waits mostly for the OpenGL driver: it loads while the rest sets up.
    if (!options_.headless) render::StartDriverPreload();
    // The art and the sounds are most of the start-up's work and need neither the window nor
    // the engine: they are made while those open and the boot scene waits, and the first scene
    // that asks for them waits only for what is left. Once per process; later runs find them made.
    // The pieces are drawn at the size this screen shows them at full size; a scene built for
    // another size (a tuned piece size, a resized window) has them drawn again.
    ShowPieceFacesFor(static_cast<float>(options_.width), static_cast<float>(options_.height), 100);
    static std::once_flag warmUpOnce;
    std::call_once(warmUpOnce, [this] {
#ifdef __GLIBC__
        // Each drawing thread would otherwise keep a heap of its own, holding what it freed:
        // two heaps hold the start-up's pictures and samples with a fifth less memory at the peak.
        mallopt(M_ARENA_MAX, 2);
        // Buffers of a MiB and more (a captured frame, the music's working samples) get pages of
        // their own, given back when freed; in the heap they would leave holes that it keeps.
        mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
        warmUp_ = std::async(std::launch::async, [] {
            auto sounds = std::async(std::launch::async, [] { mb::sound::Sounds(); });
            mb::art::Art();
            BakeSceneArt();
            mb::art::BombArt();
            mb::art::RankingArt();
            sounds.wait();
#ifdef __GLIBC__
            // The drawing and the synthesis leave freed scratch in both heaps: give its pages back.
            malloc_trim(0);
#endif
        });
    });
    auto folder = device::OpenDataFolder(options_.dataDir);
    if (!folder) {
        error = "cannot open the data folder";
        return false;
    }
    dataFolder_ = *folder;
    log::OpenFile((dataFolder_ / "mergebox.log").string());
    assetsFolder_ = options_.assetsDir.empty() ? DefaultAssetsFolder() : options_.assetsDir;

    BuildSwitches& switches = CurrentBuildSwitches();
    switches = BuildSwitches::FromBuild();
    for (auto& [name, value] : options_.switches) {
        if (!switches.Set(name, value)) {
            error = "unknown switch or value: " + name + "=" + value;
            return false;
        }
    }

    SetUpDevice();
    SetUpServices();

    engine_ = std::make_unique<engine::Engine>();
    const bool development = MB_DEVELOPMENT_BUILD;
    engine::RuntimePlatform platform = development ? engine::RuntimePlatform::WindowsEditor : engine::RuntimePlatform::Android;
    if (options_.platform) {
        platform = *options_.platform == "editor" ? engine::RuntimePlatform::WindowsEditor : engine::RuntimePlatform::Android;
    }
    engine_->SetPlatform(platform);

    renderer_ = options_.headless ? render::Renderer::CreateHeadless(options_.width, options_.height)
                                  : render::Renderer::OpenWindow("mergebox", options_.width, options_.height);
    render::FinishDriverPreload();
    if (!renderer_) {
        error = options_.headless ? "cannot create the headless surface" : "cannot open a window";
        return false;
    }
    renderer_->SetDrawOnDemand(!options_.drawEveryFrame);
    device::Device::Current().SetScreenSize({renderer_->width(), renderer_->height()});
    if (!options_.headless) {
#ifdef __GLIBC__
        // The GL driver takes and frees its command blocks (64 KiB each) every frame. Once the
        // mmap threshold is set the heap gives back any free top over 128 KiB, so each frame gave
        // those pages back and faulted them in again; let it keep a few MiB (trims still run).
        mallopt(M_TRIM_THRESHOLD, 4 << 20);
#endif
        // SDL starts with text input on; the input method should open only for a focused field.
        SDL_StopTextInput();
        ui::InputField::SetTextInputHook(&WindowTextInput);
    }
    ui::InstallFrameHooks(*engine_, *renderer_);
    // Headless runs record, which costs nothing; a window's sound device and controllers open
    // after its first frame (until then the recorder stands in, and the boot scene plays nothing).
    if (options_.headless) {
        audio::Start(audio::BackendKind::Recording);
        haptics::Haptics::Start(haptics::BackendKind::Recording);
    }
    audio::AttachToFrame(*engine_);

    // Its log lines come before Init returns, as they always did (a driver's capture starts after).
    JoinBackend();
    RegisterAllScenes();
    engine::SceneManager::LoadScene(kBootScene, engine::LoadMode::Single);
    return true;
}

void App::SetUpDevice() {
    device::Device& device = device::Device::Current();
    device.SetDataFolder(dataFolder_);
    device.SetQuitHandler([this] { quit_ = true; });
    if (!options_.lang.empty()) {
        device.SetLanguage(std::make_unique<device::FixedLanguage>(device::ParseLocale(options_.lang)));
    }
    if (options_.seed) {
        device.SetRandom(std::make_unique<device::SeededRandom>(*options_.seed));
    }
    // Headless runs only record the reminders that fall due.
    sdk::LocalNotifications::SetDesktopDisplay(!options_.headless);
    if (!options_.headless) {
        device.SetUrlOpener(std::make_unique<device::DesktopUrlOpener>());
        device.SetShareSheet(std::make_unique<device::DesktopShareSheet>());
    }
}

namespace {

// A local run plays with the settings' tuning: its remote configuration answers those values,
// for both key sets, unless the settings name remote values of their own. A value the game
// would refuse is left out (the game warns about it once, when it reads the settings).
void AddLocalTuning(nlohmann::json& firebase) {
    if (!firebase.is_null() && !firebase.is_object()) return;
    const settings::Settings& settings = settings::Settings::Current();
    nlohmann::json remote = firebase.is_object() && firebase.contains("remoteConfig") ? firebase["remoteConfig"] : nlohmann::json::object();
    if (!remote.is_object()) return;
    auto add = [&](const char* key, bool (*allowed)(double), bool whole) {
        const nlohmann::json value = settings.GetJson(std::string("tuning.") + key);
        if (!value.is_number() || !allowed(value.get<double>())) return;
        // An interval of 3.0 is still written as the integer text the remote values hold.
        const std::string text = whole ? std::to_string(static_cast<long long>(value.get<double>())) : value.dump();
        for (const std::string& name : {std::string(key), std::string(key) + "_Test"})
            if (!remote.contains(name)) remote[name] = text;
    };
    add("bubble_Size_Percent", &CS_FirebaseController::AllowedSizePercent, false);
    add("bubble_7_Interval", &CS_FirebaseController::AllowedInterval, true);
    if (!remote.empty()) firebase["remoteConfig"] = remote;
}

} // namespace

void App::SetUpServices() {
    std::filesystem::path settingsFile = options_.settingsFile;
    if (settingsFile.empty() && std::filesystem::exists(dataFolder_ / "settings.json")) {
        settingsFile = dataFolder_ / "settings.json";
    }
    settings::Settings::SetCurrent(settingsFile.empty() ? settings::Settings() : settings::Settings::FromFile(settingsFile));
    device::Device::Current().SetReachability(
        std::make_unique<device::DesktopReachability>(settings::Settings::Current().GetBool("network.forceReachable")));
    dataStore_ = std::make_unique<data::DataStore>(assetsFolder_ / "data");
    Services::Get().dataStore = dataStore_.get();
    // The local backend unless the settings name a Firebase project.
    nlohmann::json firebaseSettings = {{"firebase", settings::Settings::Current().GetJson("firebase")}};
    AddLocalTuning(firebaseSettings["firebase"]);
    // Opening the store (a database file, made on the first run) can take as long as the window
    // and renderer, and needs neither: it opens meanwhile (see JoinBackend in Init).
    backendOpening_ = std::async(std::launch::async, [firebaseSettings, folder = dataFolder_.string(),
                                                      remote = (assetsFolder_ / "backend" / "remote_config.json").string()] {
        return firebase::Backend::Create(firebaseSettings, folder, remote);
    });
}

void App::JoinBackend() {
    if (!backendOpening_.valid()) return;
    backend_ = backendOpening_.get();
    Services::Get().backend = backend_.get();
}

void App::FinishStart() {
    started_ = true;
    if (!options_.headless) {
        audio::Start(audio::BackendKind::Mixer);
        haptics::Haptics::Start(haptics::BackendKind::Controller);
    }
}

void App::Frame(double seconds) {
    // Before the second frame: the boot scene's wait covers it, so the start-up chain loses no time.
    if (!started_ && drewFirstFrame_) FinishStart();
    // Answers that arrived since the last frame become visible before the frame runs.
    if (backend_) backend_->Pump();
    engine_->RunFrame(seconds);
    haptics::Haptics::Update(seconds);
    drewFirstFrame_ = true;
}

namespace {

engine::Key KeyFor(SDL_Keycode key) {
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return engine::Key::Back;
    case SDLK_LEFT: return engine::Key::Left;
    case SDLK_RIGHT: return engine::Key::Right;
    case SDLK_UP: return engine::Key::Up;
    case SDLK_DOWN: return engine::Key::Down;
    case SDLK_a: return engine::Key::A;
    case SDLK_BACKSPACE: return engine::Key::Backspace;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return engine::Key::Enter;
    default: return engine::Key::None;
    }
}

// Whether a key press reaches the game: held Backspace repeats, and while a field takes text the
// letter and arrow keys are typing, not the developer keys.
bool Delivered(const SDL_KeyboardEvent& key, engine::Key mapped) {
    if (mapped == engine::Key::None) return false;
    if (key.repeat && mapped != engine::Key::Backspace) return false;
    const bool editing = mapped == engine::Key::Back || mapped == engine::Key::Backspace || mapped == engine::Key::Enter;
    return editing || !SDL_IsTextInputActive();
}

} // namespace

int App::RunWindowed() {
    using Type = engine::InputEvent::Type;
    Uint64 last = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    while (!quitRequested()) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT: quit_ = true; break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT)
                    engine_->PostEvent({Type::PointerDown, {float(e.button.x), float(e.button.y)}});
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT)
                    engine_->PostEvent({Type::PointerUp, {float(e.button.x), float(e.button.y)}});
                break;
            case SDL_MOUSEMOTION:
                engine_->PostEvent({Type::PointerMove, {float(e.motion.x), float(e.motion.y)}});
                break;
            case SDL_KEYDOWN:
                if (Delivered(e.key, KeyFor(e.key.keysym.sym)))
                    engine_->PostEvent({Type::KeyDown, {}, KeyFor(e.key.keysym.sym)});
                break;
            case SDL_TEXTINPUT:
                engine_->PostEvent({.type = Type::Text, .text = e.text.text});
                break;
            case SDL_TEXTEDITING:
                engine_->PostEvent({.type = Type::Composition, .text = e.edit.text});
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine_->PostEvent({Type::Focus, {}, {}, true});
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine_->PostEvent({Type::Focus, {}, {}, false});
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) engine_->PostEvent({Type::Pause, {}, {}, true});
                if (e.window.event == SDL_WINDOWEVENT_RESTORED) engine_->PostEvent({Type::Pause, {}, {}, false});
                break;
            default: break;
            }
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        // A long stall (a dragged window, a debugger) must not turn into a burst of steps.
        const double dt = std::min(0.1, static_cast<double>(now - last) / frequency);
        last = now;
        Frame(dt);

        const int target = engine::Application::targetFrameRate();
        if (target > 0) {
            const double budget = 1.0 / target;
            const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
            if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
        }
    }
    return 0;
}
