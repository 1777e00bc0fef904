// The sound manager of the master scene: the music source, the effect sources, and the one
// global audio pause, following the saved sound and music switches. Every operation reads the
// switches at the moment of the call and runs on the main thread.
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
    int audioSource_Index = 0;   // kept with the scene data; nothing reads it
    float musicPausedTime = 0;

    /// Makes `clip` the music (even with music off) and plays it from its start when music is on.
    void PlayBgm(const mb::audio::ClipPtr& clip);
    /// Stops the music source; its clip stays.
    void StopBgm();
    /// Plays an effect once, overlapping, when sound is on.
    void playSE(const mb::audio::ClipPtr& clip);
    /// Plays the merge sound from its start on its own source at the effects volume, when sound is on.
    void playSE_Merge(const mb::audio::ClipPtr& clip);
    /// Plays `clip` on the looping-effect source at the effects volume, when sound is on.
    void PlaySE_Loop(const mb::audio::ClipPtr& clip);
    /// Pauses all audio output at once (a switch: one UnpauseSound undoes any number of these).
    void PauseSound();
    /// Resumes all audio output; in the game scene it also restarts the music when music is on
    /// and the game-over panel is not showing. Without a play screen it only resumes.
    void UnpauseSound();

protected:
    void Awake() override;
};
