// A small master scene for the sound tests: the application root (hidden, so its start-up
// never reads a save file and the test owns the three switches), the sound controller with
// its four sources at the master scene's volumes, and the vibration controller.
#pragma once

#include "Script/CS_GameInstance.h"
#include "Script/CS_VibrationController.h"
#include "Script/Game/CS_Sound_Controller.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"

#include <string>
#include <vector>

namespace soundtest {

// The master scene's source volumes; the driver scenario checks the real scene against them.
inline constexpr float kMusicVolume = 0.85f;
inline constexpr float kEffectsVolume = 0.2f;

inline mb::audio::ClipPtr Silence(const std::string& name, double seconds) {
    return mb::audio::AudioClip::FromFloat(
        name, std::vector<float>(static_cast<size_t>(seconds * mb::audio::AudioClip::kSampleRate)), 1);
}

/// The root the last BuildMaster made; valid while that scene is loaded.
inline CS_GameInstance* root = nullptr;

inline void BuildMaster(mb::engine::Scene& scene) {
    root = scene.CreateObject("CS_GameInstance", false)->AddComponent<CS_GameInstance>();
    auto* sound = scene.CreateObject("CS_Sound_Controller")->AddComponent<CS_Sound_Controller>();
    auto add = [&](const char* name, float volume, bool loop) {
        auto* source = sound->gameObject()->CreateChild(name)->AddComponent<mb::audio::AudioSource>();
        source->SetVolume(volume);
        source->SetLoop(loop);
        return source;
    };
    sound->audioSource_Bgm = add("audioSource_Bgm", kMusicVolume, true);
    sound->audioSource_SE = add("audioSource_SE", kEffectsVolume, false);
    sound->audioSource_Merge = add("audioSource_Merge", kEffectsVolume, false);
    sound->audioSource_SE_Loop = add("audioSource_SE_Loop", kEffectsVolume, true);
    scene.CreateObject("CS_VibrationController")->AddComponent<CS_VibrationController>();
}

/// Registers the built root as the game's root and sets the three saved switches.
inline void SetSwitches(bool soundOn, bool musicOn, bool vibrationOn) {
    CS_GameInstance::GameInstance = root;
    root->save_Common.SoundOn = soundOn;
    root->save_Common.MusicOn = musicOn;
    root->save_Common.VibrationOn = vibrationOn;
}

} // namespace soundtest
