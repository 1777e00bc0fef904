// The driver's view of sound and haptics: what the music source holds and does, whether the
// global pause holds, which effects were fired and which haptic presets were played since
// the last state. Effects and presets are taken from the recorders, so each shows up once.
#include "app/HeadlessDriver.h"

#include "Script/Game/CS_Sound_Controller.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Recorder.h"
#include "platform/haptics/Haptics.h"

using nlohmann::json;

namespace {

const char* PresetName(mb::haptics::Preset preset) {
    switch (preset) {
    case mb::haptics::Preset::SoftImpact: return "SoftImpact";
    case mb::haptics::Preset::Failure: return "Failure";
    }
    return "?";
}

void AddAudioState(json& state) {
    namespace audio = mb::audio;
    const audio::AudioSource* bgm =
        CS_Sound_Controller::Sound_Controller ? CS_Sound_Controller::Sound_Controller->audioSource_Bgm.get() : nullptr;
    audio::Recorder* recorder = audio::recorder();

    json section;
    if (bgm) {
        section["music"] = bgm->clip() ? json(bgm->clip()->name()) : json(nullptr);
        section["playing"] = bgm->isPlaying();
    } else if (recorder && !recorder->music().clip.empty()) {
        // Before the master scene: the last looping clip the output was asked to play.
        section["music"] = recorder->music().clip;
        section["playing"] = recorder->music().playing;
    } else {
        section["music"] = nullptr;
        section["playing"] = false;
    }
    section["paused"] = audio::AudioListener::pause();

    json effects = json::array();
    if (recorder) {
        const audio::SourceId music = bgm ? bgm->sourceId() : 0;
        for (const audio::Recorder::Event& e : recorder->TakeEvents()) {
            const bool fired = e.kind == audio::Recorder::Event::Kind::OneShot ||
                               (e.kind == audio::Recorder::Event::Kind::Play && e.source != music &&
                                (music != 0 || !e.loop));
            if (fired) effects.push_back(e.clip);
        }
    }
    section["effects"] = effects;
    state["audio"] = section;

    json haptics = json::array();
    for (mb::haptics::Preset p : mb::haptics::Haptics::recorder().TakePlayed()) haptics.push_back(PresetName(p));
    state["haptics"] = haptics;
}

} // namespace

/// Adds the "audio" and "haptics" fields to the driver's state.
void AddAudioDriver(HeadlessDriver& driver) { driver.AddStateSection(AddAudioState); }
