// One run of the game: sets up the device, the services, the engine, the renderer and the
// scenes from the command line, then runs frames in a window or for the headless driver.
// The one place where backends are chosen.
#pragma once

#include "app/Options.h"

#include <filesystem>
#include <future>
#include <memory>
#include <string>

namespace mb::engine { class Engine; }
namespace mb::render { class Renderer; }
namespace mb::data { class DataStore; }
namespace mb::firebase { class Backend; }

class App {
public:
    explicit App(Options options);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    /// Sets everything up and requests the boot scene; false with a message when it cannot.
    bool Init(std::string& error);
    /// The windowed frame loop; returns the process's exit code when the game quits.
    int RunWindowed();
    /// Runs one frame of `seconds` of real time.
    void Frame(double seconds);

    const Options& options() const { return options_; }
    mb::engine::Engine& engine() { return *engine_; }
    mb::render::Renderer* renderer() { return renderer_.get(); }
    mb::firebase::Backend* backend() { return backend_.get(); }
    const std::filesystem::path& dataFolder() const { return dataFolder_; }
    const std::filesystem::path& assetsFolder() const { return assetsFolder_; }
    bool quitRequested() const;

    /// The assets folder this build knows (the source tree's assets/).
    static std::filesystem::path DefaultAssetsFolder();

private:
    void SetUpDevice();
    void SetUpServices();
    /// Takes the backend over from the thread that opened it (once; later calls return at once).
    void JoinBackend();
    /// What can wait until a window's first frame is on the screen: the sound device and the
    /// controllers. Runs once, before the second frame.
    void FinishStart();

    Options options_;
    std::filesystem::path dataFolder_;
    std::filesystem::path assetsFolder_;
    std::unique_ptr<mb::data::DataStore> dataStore_;
    std::unique_ptr<mb::firebase::Backend> backend_;
    std::unique_ptr<mb::engine::Engine> engine_;
    std::unique_ptr<mb::render::Renderer> renderer_;
    std::future<void> warmUp_;   // the art and the sounds, drawn while the rest starts
    std::future<std::unique_ptr<mb::firebase::Backend>> backendOpening_;   // opens while the window does
    bool drewFirstFrame_ = false;
    bool started_ = false;   // FinishStart has run
    bool quit_ = false;
};
