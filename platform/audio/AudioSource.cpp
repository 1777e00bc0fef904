// The source component: it keeps its settings and hands every sound to the running backend.
#include "platform/audio/AudioSource.h"

#include "platform/audio/Audio.h"
#include "platform/engine/Object.h"

#include <algorithm>
#include <atomic>

namespace mb::audio {

namespace {
std::atomic<SourceId> g_nextSourceId{1};
}

AudioSource::AudioSource() : id_(g_nextSourceId++) {}

AudioSource::~AudioSource() {
    if (!released_) CurrentBackend().Release(id_);
}

void AudioSource::OnDestroy() {
    CurrentBackend().Release(id_);
    released_ = true;
}

std::string AudioSource::Label() const {
    return gameObject() ? gameObject()->name() : std::string();
}

void AudioSource::SetClip(ClipPtr clip) {
    if (clip == clip_) return;
    clip_ = std::move(clip);
    // Only the source's own voice belongs to the clip; one-shots must outlive the change.
    if (CurrentBackend().IsPlaying(id_)) CurrentBackend().StopClip(id_);
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    CurrentBackend().SetVolume(id_, volume_);
}

void AudioSource::Play() {
    if (!clip_ || released_) return;
    CurrentBackend().Play(id_, Label(), clip_, volume_, loop_);
}

void AudioSource::Stop() {
    CurrentBackend().Stop(id_);
}

bool AudioSource::isPlaying() const {
    return CurrentBackend().IsPlaying(id_);
}

void AudioSource::PlayOneShot(const ClipPtr& clip, float volumeScale) {
    if (!clip || released_) return;
    CurrentBackend().PlayOneShot(id_, Label(), clip, volume_, std::max(0.0f, volumeScale));
}

} // namespace mb::audio
