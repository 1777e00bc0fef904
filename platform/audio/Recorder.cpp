// The recording backend's bookkeeping: voices with positions, advanced by the frame's seconds.
#include "platform/audio/Recorder.h"

#include <cmath>

namespace mb::audio {

// Keeps two records of what sources were asked to play: a list of events, which TakeEvents hands
// over and empties, and a map of current voices, which the state queries read. Play and
// PlayOneShot add to both, Update moves the voices along and removes those that ended, and Stop,
// SetPaused and Reset also leave an event. A voice that runs out by itself leaves none, so its end
// shows only in the state.
std::vector<Recorder::Event> Recorder::TakeEvents() {
    std::vector<Event> taken;
    taken.swap(events_);
    return taken;
}

Recorder::SourceState Recorder::State(SourceId source) const {
    SourceState state;
    const auto it = sources_.find(source);
    if (it == sources_.end()) return state;
    const Source& s = it->second;
    state.label = s.label;
    if (s.own) {
        state.playing = true;
        state.clip = s.own->clip->name();
        state.position = s.own->position;
    }
    // The volume is worked out on reading, so a SetVolume after the one-shot began shows up here,
    // while its event keeps the volume it started with.
    for (const PlayingVoice& v : s.oneShots) state.oneShots.push_back({v.clip->name(), v.position, s.volume * v.scale, false});
    return state;
}

// The map is ordered by id, so among sources with the same label the lowest id wins. The label is
// the one given with the source's latest Play or PlayOneShot.
std::optional<Recorder::SourceState> Recorder::StateByLabel(const std::string& label) const {
    for (const auto& [id, source] : sources_)
        if (source.label == label) return State(id);
    return std::nullopt;
}

// The clip name stays after the music has stopped or its source was released; only `playing` turns
// false. A musicSource_ of 0 means there is no such source.
Recorder::Music Recorder::music() const {
    Music m;
    m.clip = musicClip_;
    m.playing = musicSource_ != 0 && IsPlaying(musicSource_);
    return m;
}

int Recorder::audibleVoices() const {
    if (paused_) return 0;
    int count = 0;
    for (const auto& [id, source] : sources_) count += (source.own ? 1 : 0) + static_cast<int>(source.oneShots.size());
    return count;
}

Recorder::Source& Recorder::Get(SourceId source, const std::string& label) {
    Source& s = sources_[source];
    s.label = label;
    return s;
}

void Recorder::Play(SourceId source, const std::string& label, const ClipPtr& clip, float volume, bool loop) {
    if (!clip) return;
    Source& s = Get(source, label);
    s.volume = volume;
    // Replacing the whole voice restarts it at position 0 and leaves the source's one-shots alone.
    s.own = PlayingVoice{clip, 0, 1, loop};
    if (loop) {
        musicSource_ = source;
        musicClip_ = clip->name();
    }
    events_.push_back({Event::Kind::Play, source, label, clip->name(), volume, loop});
}

void Recorder::PlayOneShot(SourceId source, const std::string& label, const ClipPtr& clip, float volume,
                           float volumeScale) {
    if (!clip) return;
    Source& s = Get(source, label);
    s.volume = volume;
    s.oneShots.push_back(PlayingVoice{clip, 0, volumeScale, false});
    events_.push_back({Event::Kind::OneShot, source, label, clip->name(), volume * volumeScale, false});
}

void Recorder::Stop(SourceId source) {
    const auto it = sources_.find(source);
    std::string label;
    if (it != sources_.end()) {
        it->second.own.reset();
        it->second.oneShots.clear();
        label = it->second.label;
    }
    // Recorded even for a source that has played nothing yet; the label is then empty.
    events_.push_back({Event::Kind::Stop, source, label, {}, 0, false});
}

void Recorder::StopClip(SourceId source) {
    const auto it = sources_.find(source);
    if (it != sources_.end()) it->second.own.reset();
}

void Recorder::SetVolume(SourceId source, float volume) {
    const auto it = sources_.find(source);
    if (it != sources_.end()) it->second.volume = volume;
}

bool Recorder::IsPlaying(SourceId source) const {
    const auto it = sources_.find(source);
    return it != sources_.end() && it->second.own.has_value();
}

void Recorder::Release(SourceId source) {
    sources_.erase(source);
    if (musicSource_ == source) musicSource_ = 0;
}

void Recorder::SetPaused(bool paused) {
    paused_ = paused;
    events_.push_back({paused ? Event::Kind::Pause : Event::Kind::Unpause, 0, {}, {}, 0, false});
}

// Looping clips go back to position 0 and all other voices end, as on a reopened device. The
// music's source is kept, since its loop goes on.
bool Recorder::Reset() {
    for (auto& [id, source] : sources_) {
        source.oneShots.clear();
        if (source.own && source.own->loop) {
            source.own->position = 0;
        } else {
            source.own.reset();
        }
    }
    events_.push_back({Event::Kind::Reset, 0, {}, {}, 0, false});
    return true;
}

bool Recorder::Advance(PlayingVoice& voice, double seconds) {
    const double length = voice.clip->length();
    voice.position += seconds;
    if (voice.position < length) return true;
    // A clip of no length ends even when it loops, which also keeps the fmod below from dividing
    // by zero.
    if (!voice.loop || length <= 0) return false;
    // The overshoot is carried into the next round: in a 4 s loop, 3.9 s plus a 0.3 s frame gives
    // 4.2 s and wraps to 0.2 s. fmod also covers a frame longer than the whole clip.
    voice.position = std::fmod(voice.position, length);
    return true;
}

void Recorder::Update(double seconds) {
    if (paused_ || seconds <= 0) return;
    for (auto& [id, source] : sources_) {
        if (source.own && !Advance(*source.own, seconds)) source.own.reset();
        std::erase_if(source.oneShots, [seconds](PlayingVoice& v) { return !Advance(v, seconds); });
    }
}

} // namespace mb::audio
