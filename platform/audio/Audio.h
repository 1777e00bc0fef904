// The audio output of the run: which backend plays, the one global pause switch, and the
// re-application of the output's configuration after a video.
//
// main chooses the backend once with Start (the SDL_mixer device, or the recorder for
// headless runs and tests). When the device cannot be opened the run goes on silent, says so
// once in the log and records instead. Until Start runs, a recorder stands in, so a source
// used early never fails. Every function here runs on the main thread.
#pragma once

#include "platform/audio/Backend.h"

namespace mb::engine {
class Engine;
}

namespace mb::audio {

class Recorder;

enum class BackendKind { Mixer, Recording };

/// Opens the chosen backend, replacing any earlier one; returns the kind actually running
/// (Recording when the device failed). Call before the first scene loads.
BackendKind Start(BackendKind kind);
/// Closes the output and clears the pause switch. Sources that outlive it fall back to a fresh recorder.
void Shutdown();
/// Advances the output by a frame's real seconds (the recorder's positions; the device's bookkeeping).
void Update(double seconds);
/// Adds a frame hook to the engine that calls Update with each frame's unscaled seconds.
void AttachToFrame(engine::Engine& engine);
/// The running recorder, or nullptr when the device plays.
Recorder* recorder();
/// The running backend's name ("SDL_mixer" or "recorder").
const char* backendName();
/// The running backend; for AudioSource.
Backend& CurrentBackend();

/// The one global pause switch for all audio output.
class AudioListener {
public:
    /// While paused nothing is heard; playing sources keep their place and go on when the
    /// pause ends. A Play or one-shot asked for while paused starts at its beginning then.
    /// A switch, not a counter: one false undoes any number of trues.
    static void SetPause(bool paused);
    static bool pause();
};

class AudioSettings {
public:
    /// Reopens the audio output with the configuration it already has, as needed after a video.
    /// Sources playing a looping clip (the music) start it again from the beginning; every other
    /// voice ends. The pause switch keeps its state. A device that cannot be reopened leaves the
    /// run silent (recorded), with one warning.
    static void ResetConfiguration();
};

} // namespace mb::audio
