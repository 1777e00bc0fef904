// SDL_mixer output. Channel bookkeeping is polled on the main thread (no mixer callbacks),
// because the mixer's callbacks run on the audio thread.
#include "platform/audio/MixerBackend.h"

#include "platform/log/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace mb::audio {

namespace {
// Plays voices on SDL_mixer channels, with channels_ recording by index what each mixer channel
// was given. Play and PlayOneShot start a voice at once or, while paused, park it in sources_
// until SetPaused starts it. The mixer ends voices by itself, so an entry counts as playing only
// when Live confirms it, and Update clears the ended ones. Voices hold their clip strongly and the
// chunk cache holds it weakly, which lets Update free a chunk once its clip is gone.
constexpr int kStartChannels = 16;
constexpr int kMaxChannels = 256;
constexpr int kChunkSize = 1024;   // about 23 ms of latency at 44100 Hz

// Quitting SDL's audio right after a failed open waits out its device watcher, about 100 ms
// on the main thread at start-up; one failed open keeps the subsystem up until shutdown.
bool gHeldAfterFailure = false;
} // namespace

std::unique_ptr<MixerBackend> MixerBackend::Open(std::string& error) {
    std::unique_ptr<MixerBackend> backend(new MixerBackend());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    backend->audioStarted_ = true;
    // SDL counts subsystem starts, so each needs its own quit. The first failure clears
    // audioStarted_, which keeps the destructor from quitting and leaves that start for
    // ReleaseAfterFailure; a later failure leaves the flag set, and the destructor gives back its
    // own start on return.
    if (!backend->OpenDevice(error)) {
        if (!gHeldAfterFailure) {
            gHeldAfterFailure = true;
            backend->audioStarted_ = false;   // this start is now the held one
        }
        return nullptr;
    }
    return backend;
}

void MixerBackend::ReleaseAfterFailure() {
    if (!gHeldAfterFailure) return;
    gHeldAfterFailure = false;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerBackend::OpenDevice(std::string& error) {
    if (Mix_OpenAudio(AudioClip::kSampleRate, AUDIO_S16SYS, 2, kChunkSize) != 0) {
        error = Mix_GetError();
        return false;
    }
    opened_ = true;
    // A reopened device gets as many channels as the last one had grown to: after growth to 64,
    // Reset allocates 64 again, not 16.
    const int count = std::max(kStartChannels, static_cast<int>(channels_.size()));
    Mix_AllocateChannels(count);
    channels_.assign(static_cast<size_t>(count), Channel{});
    if (paused_) Mix_Pause(-1);
    return true;
}

// Chunks are in the format of the device that was open when they were loaded, so they are dropped
// with it and ChunkFor converts again after a reopen. The entries of channels_ are cleared but not
// removed, because OpenDevice reads the vector's size.
void MixerBackend::CloseDevice() {
    // The mixer must not be touched once closed: its channel calls crash without a device.
    if (!opened_) return;
    opened_ = false;
    Mix_HaltChannel(-1);
    for (Channel& c : channels_) c = Channel{};
    FreeChunks(false);
    Mix_CloseAudio();
}

MixerBackend::~MixerBackend() {
    CloseDevice();
    if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Maps 0 to 1 onto the mixer's 0 to 128, so 0.5 gives 64. The product of volume and scale is
// clamped here: 0.8 with a scale of 2 is 1.6 and plays at 128.
int MixerBackend::MixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

Mix_Chunk* MixerBackend::ChunkFor(const ClipPtr& clip) {
    auto it = chunks_.find(clip->id());
    if (it != chunks_.end()) return it->second.chunk;
    // Through an in-memory WAV, so that the mixer converts to whatever format the device took.
    const std::vector<uint8_t> wav = clip->WavBytes();
    // SDL reads straight from `wav` without copying it, so the vector must live until the load
    // below is done; the 1 passed there makes the mixer close `rw`.
    SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) log::Error("Cannot prepare the sound " + clip->name() + ": " + Mix_GetError());
    chunks_[clip->id()] = Cached{clip, chunk};   // a failed clip is not tried again
    return chunk;
}

// With onlyExpired, a chunk goes only when no one holds its clip any more. Voices in channels_ and
// waiting voices hold theirs, so a chunk they need stays.
void MixerBackend::FreeChunks(bool onlyExpired) {
    for (auto it = chunks_.begin(); it != chunks_.end();) {
        if (onlyExpired && !it->second.clip.expired()) {
            ++it;
            continue;
        }
        if (it->second.chunk) Mix_FreeChunk(it->second.chunk);   // halts any channel still on it
        it = chunks_.erase(it);
    }
}

// All three checks are needed: our entry may be empty, the voice may have ended, or the mixer
// channel may carry another chunk. Mix_Playing also reports a paused channel as playing, so voices
// held by the pause stay live.
bool MixerBackend::Live(int channel) const {
    const Channel& c = channels_[static_cast<size_t>(channel)];
    return c.chunk && Mix_Playing(channel) && Mix_GetChunk(channel) == c.chunk;
}

int MixerBackend::FreeChannel() {
    for (int i = 0; i < static_cast<int>(channels_.size()); ++i)
        if (!Live(i)) return i;
    const int old = static_cast<int>(channels_.size());
    if (old >= kMaxChannels) {
        if (!warnedChannels_) log::Warning("Too many sounds at once; some are dropped");
        warnedChannels_ = true;
        return -1;
    }
    // Doubles from 16 up to 256 and returns the old count, which is the index of the first new
    // channel. channels_ must grow along with the mixer, since both are indexed by the same
    // number.
    const int grown = std::min(kMaxChannels, old * 2);
    Mix_AllocateChannels(grown);
    channels_.resize(static_cast<size_t>(grown));
    return old;
}

void MixerBackend::Start(SourceId source, const Voice& voice) {
    Mix_Chunk* chunk = ChunkFor(voice.clip);
    if (!chunk) return;
    const int channel = FreeChannel();
    if (channel < 0) return;
    // The volume is set before the channel starts so that the voice's first samples are already at
    // the right level.
    Mix_Volume(channel, MixVolume(sources_[source].volume * voice.scale));
    if (Mix_PlayChannel(channel, chunk, voice.loop ? -1 : 0) < 0) {
        log::Error("Cannot play the sound " + voice.clip->name() + ": " + Mix_GetError());
        return;
    }
    // Written only after the mixer accepted the voice; when starting fails the channel stays free
    // for the next one.
    channels_[static_cast<size_t>(channel)] = Channel{source, voice, chunk};
}

// Ends matching voices on the channels and those still waiting for the pause to end. With ownOnly,
// one-shots survive in both places. Cleared channels carry source 0, which AudioSource ids,
// counted from 1, do not match.
void MixerBackend::Halt(SourceId source, bool ownOnly) {
    for (int i = 0; i < static_cast<int>(channels_.size()); ++i) {
        Channel& c = channels_[static_cast<size_t>(i)];
        if (c.source != source || (ownOnly && !c.voice.own)) continue;
        if (Live(i)) Mix_HaltChannel(i);
        c = Channel{};
    }
    auto it = sources_.find(source);
    if (it == sources_.end()) return;
    it->second.pendingOwn.reset();
    if (!ownOnly) it->second.pendingOneShots.clear();
}

void MixerBackend::Play(SourceId source, const std::string&, const ClipPtr& clip, float volume, bool loop) {
    if (!clip) return;
    Halt(source, true);
    Source& s = sources_[source];
    s.volume = volume;
    const Voice voice{clip, 1, loop, true};
    if (paused_) {
        // A second Play during the pause replaces the waiting voice, so only the latest clip
        // starts when the pause ends.
        s.pendingOwn = voice;
    } else {
        Start(source, voice);
    }
}

void MixerBackend::PlayOneShot(SourceId source, const std::string&, const ClipPtr& clip, float volume,
                               float volumeScale) {
    if (!clip) return;
    Source& s = sources_[source];
    s.volume = volume;
    const Voice voice{clip, volumeScale, false, false};
    if (paused_) {
        s.pendingOneShots.push_back(voice);
    } else {
        Start(source, voice);
    }
}

void MixerBackend::Stop(SourceId source) {
    Halt(source, false);
}

void MixerBackend::StopClip(SourceId source) {
    Halt(source, true);
}

// Waiting voices need no update: they store only their scale, and Start multiplies it by the
// volume kept in sources_.
void MixerBackend::SetVolume(SourceId source, float volume) {
    sources_[source].volume = volume;
    for (int i = 0; i < static_cast<int>(channels_.size()); ++i) {
        const Channel& c = channels_[static_cast<size_t>(i)];
        if (c.source == source && Live(i)) Mix_Volume(i, MixVolume(volume * c.voice.scale));
    }
}

bool MixerBackend::IsPlaying(SourceId source) const {
    const auto it = sources_.find(source);
    if (it != sources_.end() && it->second.pendingOwn) return true;
    for (int i = 0; i < static_cast<int>(channels_.size()); ++i) {
        const Channel& c = channels_[static_cast<size_t>(i)];
        if (c.source == source && c.voice.own && Live(i)) return true;
    }
    return false;
}

void MixerBackend::Release(SourceId source) {
    Halt(source, false);
    sources_.erase(source);
}

void MixerBackend::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (paused) {
        Mix_Pause(-1);
        return;
    }
    Mix_Resume(-1);
    // Start looks up sources_ with an id that is already there, so nothing is inserted while this
    // loop walks the map.
    for (auto& [id, s] : sources_) {
        if (s.pendingOwn) Start(id, *s.pendingOwn);
        for (const Voice& v : s.pendingOneShots) Start(id, v);
        s.pendingOwn.reset();
        s.pendingOneShots.clear();
    }
}

bool MixerBackend::Reset() {
    // Looping clips (the music) come back from their beginning; everything else ends.
    std::vector<std::pair<SourceId, Voice>> again;
    // The looping voices must be copied out before CloseDevice, which clears every channel entry.
    // The copies also keep their clips alive until they are started again.
    for (int i = 0; i < static_cast<int>(channels_.size()); ++i) {
        const Channel& c = channels_[static_cast<size_t>(i)];
        if (c.voice.own && c.voice.loop && Live(i)) again.emplace_back(c.source, c.voice);
    }
    for (auto& [id, s] : sources_) {
        if (s.pendingOwn && s.pendingOwn->loop) again.emplace_back(id, *s.pendingOwn);
        s.pendingOwn.reset();
        s.pendingOneShots.clear();
    }
    CloseDevice();
    std::string error;
    if (!OpenDevice(error)) {
        log::Warning("The sound device could not be reopened (" + error + "); the game runs silent");
        return false;
    }
    for (const auto& [id, voice] : again) {
        if (paused_) {
            sources_[id].pendingOwn = voice;
        } else {
            Start(id, voice);
        }
    }
    return true;
}

void MixerBackend::Update(double) {
    // Clearing ended entries first drops their hold on the clips, so FreeChunks can free those
    // chunks in the same frame.
    for (int i = 0; i < static_cast<int>(channels_.size()); ++i)
        if (channels_[static_cast<size_t>(i)].chunk && !Live(i)) channels_[static_cast<size_t>(i)] = Channel{};
    FreeChunks(true);
}

} // namespace mb::audio
