// The recording backend: plays nothing, and keeps what every source was asked to play so that
// tests and the headless driver can read it back. It follows the same rules as the device:
// each voice has a position that advances with Update while the output is not paused, ends
// at the end of its clip unless it loops, and a Play restarts the position at 0.
#pragma once

#include "platform/audio/Backend.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mb::audio {

class Recorder final : public Backend {
public:
    struct Event {
        enum class Kind { Play, OneShot, Stop, Pause, Unpause, Reset };
        Kind kind = Kind::Play;
        SourceId source = 0;    // 0 for Pause, Unpause and Reset
        std::string label;      // the source's object name when the event happened
        std::string clip;       // Play and OneShot
        float volume = 0;       // the voice's volume: source volume (× scale for a one-shot)
        bool loop = false;      // Play
    };

    /// What one voice is doing now.
    struct Voice {
        std::string clip;
        double position = 0;    // seconds into the clip
        float volume = 0;
        bool loop = false;
    };

    /// What one source is doing now.
    struct SourceState {
        std::string label;
        std::string clip;       // the clip of its own voice, empty when that voice is not playing
        bool playing = false;
        double position = 0;    // of its own voice
        std::vector<Voice> oneShots;   // still sounding (or waiting for the pause to end)
    };

    /// The music as the headless driver sees it: the last clip started with looping on, and
    /// whether its source still plays.
    struct Music {
        std::string clip;
        bool playing = false;
    };

    /// The events since the last call, which are then forgotten.
    std::vector<Event> TakeEvents();
    /// Every event not yet taken.
    const std::vector<Event>& events() const { return events_; }
    /// The state of one source (an unknown id reads as silent).
    SourceState State(SourceId source) const;
    /// The first source whose object is named `label`, if any.
    std::optional<SourceState> StateByLabel(const std::string& label) const;
    Music music() const;
    bool paused() const { return paused_; }
    /// The voices that would be heard right now (none while paused), over all sources.
    int audibleVoices() const;

    // Backend.
    const char* name() const override { return "recorder"; }
    void Play(SourceId source, const std::string& label, const ClipPtr& clip, float volume, bool loop) override;
    void PlayOneShot(SourceId source, const std::string& label, const ClipPtr& clip, float volume,
                     float volumeScale) override;
    void Stop(SourceId source) override;
    void StopClip(SourceId source) override;
    void SetVolume(SourceId source, float volume) override;
    bool IsPlaying(SourceId source) const override;
    void Release(SourceId source) override;
    void SetPaused(bool paused) override;
    bool Reset() override;
    void Update(double seconds) override;

private:
    struct PlayingVoice {
        ClipPtr clip;
        double position = 0;
        float scale = 1;
        bool loop = false;
    };
    struct Source {
        std::string label;
        float volume = 1;
        std::optional<PlayingVoice> own;
        std::vector<PlayingVoice> oneShots;
    };

    static bool Advance(PlayingVoice& voice, double seconds);   // false once it has ended
    Source& Get(SourceId source, const std::string& label);

    std::map<SourceId, Source> sources_;
    std::vector<Event> events_;
    SourceId musicSource_ = 0;
    std::string musicClip_;
    bool paused_ = false;
};

} // namespace mb::audio
