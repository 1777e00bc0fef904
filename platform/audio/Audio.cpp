// The one audio output of the run and the global switches that act on it.
#include "platform/audio/Audio.h"

#include "platform/audio/MixerBackend.h"
#include "platform/audio/Recorder.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"

#include <memory>

namespace mb::audio {

namespace {

struct Output {
    std::unique_ptr<Backend> backend;
    Recorder* recorder = nullptr;   // the backend, when it records
    bool paused = false;
};

Output& State() {
    static Output output;
    return output;
}

void UseRecorder() {
    auto recorderBackend = std::make_unique<Recorder>();
    State().recorder = recorderBackend.get();
    State().backend = std::move(recorderBackend);
    if (State().paused) State().backend->SetPaused(true);
}

} // namespace

BackendKind Start(BackendKind kind) {
    Output& out = State();
    out.backend.reset();   // close any earlier device before opening a new one
    out.recorder = nullptr;
    if (kind == BackendKind::Mixer) {
        std::string error;
        if (auto mixer = MixerBackend::Open(error)) {
            out.backend = std::move(mixer);
            if (out.paused) out.backend->SetPaused(true);
            return BackendKind::Mixer;
        }
        log::Warning("No sound device (" + error + "); the game runs silent");
    }
    UseRecorder();
    return BackendKind::Recording;
}

void Shutdown() {
    State().backend.reset();
    MixerBackend::ReleaseAfterFailure();
    State().recorder = nullptr;
    State().paused = false;
}

Backend& CurrentBackend() {
    if (!State().backend) UseRecorder();
    return *State().backend;
}

void Update(double seconds) {
    CurrentBackend().Update(seconds);
}

void AttachToFrame(engine::Engine& engine) {
    engine::FrameHooks hooks;
    hooks.render = [] { Update(engine::Time::unscaledDeltaTime()); };
    engine.AddHooks(std::move(hooks));
}

Recorder* recorder() {
    CurrentBackend();
    return State().recorder;
}

const char* backendName() {
    return CurrentBackend().name();
}

void AudioListener::SetPause(bool paused) {
    State().paused = paused;
    CurrentBackend().SetPaused(paused);
}

bool AudioListener::pause() {
    return State().paused;
}

void AudioSettings::ResetConfiguration() {
    if (CurrentBackend().Reset()) return;
    // The device is gone (its warning is logged): go on silent.
    UseRecorder();
}

} // namespace mb::audio
