// The interface every audio output implements: the SDL_mixer device and the recorder.
// Sources talk to the output only through the facade in Audio.h, which owns exactly one
// backend, chosen at start. Every call is made on the main thread.
#pragma once

#include "platform/audio/AudioClip.h"

#include <cstdint>
#include <string>

namespace mb::audio {

/// Names one audio source for the backend; unique per process.
using SourceId = uint64_t;

/// Rules every backend keeps, so that the game sounds the same on each:
/// - Play starts the source's clip from its beginning, cutting what the source played before;
///   one-shots on the same source go on.
/// - One-shots overlap each other and the source's clip; Stop ends them all.
/// - While the output is paused nothing is heard and nothing advances; a voice started while
///   paused starts at its beginning when the pause ends.
class Backend {
public:
    virtual ~Backend() = default;

    virtual const char* name() const = 0;
    /// Starts the source's own clip from the beginning.
    virtual void Play(SourceId source, const std::string& label, const ClipPtr& clip, float volume, bool loop) = 0;
    /// Starts one more overlapping voice on the source, at source volume × `volumeScale`.
    virtual void PlayOneShot(SourceId source, const std::string& label, const ClipPtr& clip, float volume,
                             float volumeScale) = 0;
    /// Ends the source's clip and its one-shots.
    virtual void Stop(SourceId source) = 0;
    /// Ends only the source's own clip (its clip was replaced); one-shots go on.
    virtual void StopClip(SourceId source) = 0;
    /// The source's volume changed; its playing voices follow at once.
    virtual void SetVolume(SourceId source, float volume) = 0;
    /// The source's own clip is playing (or waits for the pause to end).
    virtual bool IsPlaying(SourceId source) const = 0;
    /// The source is gone: its voices end and the backend forgets it.
    virtual void Release(SourceId source) = 0;
    virtual void SetPaused(bool paused) = 0;
    /// Reopens the output with its configuration: looping clips start again from their
    /// beginning, every other voice ends. False when the output cannot be reopened.
    virtual bool Reset() = 0;
    /// Once per frame with the real seconds that passed.
    virtual void Update(double seconds) = 0;
};

} // namespace mb::audio
