// The sound manager of the master scene: the music source, the effect sources, and the one
// global audio pause, following the saved sound and music switches.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/engine/Component.h"

namespace mb::audio { class AudioSource; }

class CS_Sound_Controller : public mb::engine::Component {
public:
    static mb::engine::Ref<CS_Sound_Controller> Sound_Controller;

    mb::engine::Ref<mb::audio::AudioSource> audioSource_Bgm;
    mb::engine::Ref<mb::audio::AudioSource> audioSource_SE;
    mb::engine::Ref<mb::audio::AudioSource> audioSource_Merge;
    mb::engine::Ref<mb::audio::AudioSource> audioSource_SE_Loop;
    float musicPausedTime = 0;

    /// Makes `clip` the music and plays it when music is on.
    void PlayBgm(const mb::audio::ClipPtr& clip);
    void StopBgm();
    /// Plays an effect once, overlapping, when sound is on.
    void playSE(const mb::audio::ClipPtr& clip);
    /// Plays the merge sound from its start on its own source, when sound is on.
    void playSE_Merge(const mb::audio::ClipPtr& clip);
    void PlaySE_Loop(const mb::audio::ClipPtr& clip);
    /// Pauses all audio output at once.
    void PauseSound();
    /// Resumes all audio output and restarts the music unless the game-over panel shows.
    void UnpauseSound();

protected:
    void Awake() override;
};
