// The SDL_mixer backend: the sound device of a desktop run. Each clip is converted once into
// a mixer chunk; every voice takes a mixer channel, and channels are added as more voices
// overlap. Voices asked for while the output is paused are held back and started at their
// beginning when the pause ends, so nothing leaks out during the pause.
// SDL_AUDIODRIVER picks the device driver as usual ("dummy" for silent runs, "disk" with
// SDL_DISKAUDIOFILE to write the mixed output to a file).
#pragma once

#include "platform/audio/Backend.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;

namespace mb::audio {

class MixerBackend final : public Backend {
public:
    /// Opens the device; nullptr with `error` filled when there is none.
    static std::unique_ptr<MixerBackend> Open(std::string& error);
    /// Quits SDL's audio subsystem if a failed Open kept it up; for the output's shutdown.
    static void ReleaseAfterFailure();
    ~MixerBackend() override;
    MixerBackend(const MixerBackend&) = delete;
    MixerBackend& operator=(const MixerBackend&) = delete;

    const char* name() const override { return "SDL_mixer"; }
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

    /// Mixer channels allocated so far (they grow with overlapping voices).
    int channelCount() const { return static_cast<int>(channels_.size()); }

private:
    MixerBackend() = default;

    struct Voice {
        ClipPtr clip;
        float scale = 1;
        bool loop = false;
        bool own = false;      // the source's own clip, not a one-shot
    };
    struct Channel {
        SourceId source = 0;
        Voice voice;
        Mix_Chunk* chunk = nullptr;
    };
    struct Source {
        float volume = 1;
        std::optional<Voice> pendingOwn;     // waiting for the pause to end
        std::vector<Voice> pendingOneShots;
    };
    struct Cached {
        std::weak_ptr<const AudioClip> clip;
        Mix_Chunk* chunk = nullptr;
    };

    bool OpenDevice(std::string& error);
    void CloseDevice();
    Mix_Chunk* ChunkFor(const ClipPtr& clip);
    void FreeChunks(bool onlyExpired);
    bool Live(int channel) const;
    int FreeChannel();
    void Start(SourceId source, const Voice& voice);
    void Halt(SourceId source, bool ownOnly);
    static int MixVolume(float volume);

    std::vector<Channel> channels_;
    std::map<SourceId, Source> sources_;
    std::unordered_map<uint64_t, Cached> chunks_;
    bool paused_ = false;
    bool warnedChannels_ = false;
    bool audioStarted_ = false;   // SDL's audio subsystem, ours to quit
    bool opened_ = false;         // the mixer's device
};

} // namespace mb::audio
