// A component that plays sound: it holds one clip, a volume and a loop setting, plays that
// clip from its beginning on each Play, and fires overlapping one-shots of any clip.
//
// A source plays whether its object is shown or hidden: hiding an object neither stops nor
// pauses its sounds (stop them where that matters). Destroying the component ends its voices.
// Main thread only.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/audio/Backend.h"
#include "platform/engine/Component.h"

namespace mb::audio {

class AudioSource : public engine::Component {
public:
    AudioSource();
    ~AudioSource() override;

    /// The clip that Play plays; may be empty.
    const ClipPtr& clip() const { return clip_; }
    /// Replaces the clip. A different clip stops the source's own voice (one-shots go on);
    /// setting the same clip again changes nothing.
    void SetClip(ClipPtr clip);
    float volume() const { return volume_; }
    /// 0 to 1 (clamped); playing voices, one-shots included, follow at once.
    void SetVolume(float volume);
    bool loop() const { return loop_; }
    /// Read by the next Play; a voice already playing keeps the setting it started with.
    void SetLoop(bool loop) { loop_ = loop; }

    /// Plays the clip from its beginning, also when it is already playing. No clip: nothing.
    /// While the output is paused the clip waits and starts from its beginning when the pause ends.
    void Play();
    /// Ends the clip and every one-shot of this source.
    void Stop();
    /// The source's own clip is playing (also while the global pause holds it); one-shots do not count.
    bool isPlaying() const;
    /// Plays `clip` once on top of whatever the source plays, at volume × `volumeScale`.
    /// Several one-shots overlap. A null clip does nothing.
    void PlayOneShot(const ClipPtr& clip, float volumeScale = 1.0f);

    /// The id under which the backend and the recorder know this source.
    SourceId sourceId() const { return id_; }

protected:
    void OnDestroy() override;

private:
    std::string Label() const;

    SourceId id_;
    ClipPtr clip_;
    float volume_ = 1.0f;
    bool loop_ = false;
    bool released_ = false;
};

} // namespace mb::audio
