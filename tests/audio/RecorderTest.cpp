// The rules every audio backend keeps, checked on the recorder through real source components:
// Play restarts, one-shots overlap, the global pause holds and resumes, a sound asked for
// during the pause waits, and a configuration reset brings back only the looping music.
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Recorder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"

#include <gtest/gtest.h>

namespace mb::audio {
namespace {

using Kind = Recorder::Event::Kind;

// The vector is value-initialised, so every sample is zero. Only a clip's name and length matter
// to these tests, which read positions and events and never the sound itself.
ClipPtr Silence(const std::string& name, double seconds) {
    return AudioClip::FromFloat(name, std::vector<float>(static_cast<size_t>(seconds * AudioClip::kSampleRate)), 1);
}

class RecorderTest : public testing::Test {
protected:
    // The recording backend must be running before a test makes its sources, and recorder() is
    // read only after Start has reported that backend. A failed ASSERT here makes the test body be
    // skipped, so the tests use rec and scene without checking them again.
    void SetUp() override {
        ASSERT_EQ(Start(BackendKind::Recording), BackendKind::Recording);
        rec = recorder();
        ASSERT_NE(rec, nullptr);
        engine::SceneManager::Register("AudioTest", [](engine::Scene&) {});
        engine::SceneManager::LoadScene("AudioTest", engine::LoadMode::Single);
        // A frame is run between the load request and the lookup by name.
        // DestroyedSourceFallsSilent does the same after its unload, so both scene changes are
        // checked only once a frame has passed.
        engine.RunFrame(1.0 / 60);
        scene = engine::SceneManager::GetSceneByName("AudioTest");
        ASSERT_NE(scene, nullptr);
    }
    // The fixture's members are destroyed after TearDown, so the audio backend shuts down while
    // the engine still exists.
    void TearDown() override { Shutdown(); }

    // Each source gets an object of its own, whose name is the label the recorder reports in
    // events and in StateByLabel. The returned pointer belongs to the scene's object, so it must
    // not be used after the scene is unloaded.
    AudioSource* MakeSource(const std::string& name, ClipPtr clip = nullptr, bool loop = false) {
        auto* source = scene->CreateObject(name)->AddComponent<AudioSource>();
        source->SetClip(std::move(clip));
        source->SetLoop(loop);
        return source;
    }

    engine::Engine engine;
    engine::Scene* scene = nullptr;
    Recorder* rec = nullptr;
    // The time steps in the tests are chosen against these two lengths: a crash ends within half a
    // second, while two seconds of music outlast most steps.
    ClipPtr music = Silence("music", 2.0);
    ClipPtr crash = Silence("crash", 0.5);
};

TEST_F(RecorderTest, PlayRestartsFromTheBeginningAlsoWhilePlaying) {
    AudioSource* merge = MakeSource("Merge", crash);
    merge->Play();
    Update(0.3);
    EXPECT_NEAR(rec->State(merge->sourceId()).position, 0.3, 1e-9);
    merge->Play();
    EXPECT_TRUE(merge->isPlaying());
    EXPECT_DOUBLE_EQ(rec->State(merge->sourceId()).position, 0.0);
    // The two steps add up to 0.6 s, longer than the 0.5 s crash. If the second Play had only let
    // the first run on, the source would have stopped by now.
    Update(0.3);
    EXPECT_TRUE(merge->isPlaying()) << "a restart must run the whole clip again";

    const auto events = rec->TakeEvents();
    // Exactly two events: the restart records a second Play with no Stop before it, and advancing
    // time records nothing.
    ASSERT_EQ(events.size(), 2u);
    for (const auto& e : events) {
        EXPECT_EQ(e.kind, Kind::Play);
        EXPECT_EQ(e.clip, "crash");
        EXPECT_EQ(e.label, "Merge");
    }
    EXPECT_TRUE(rec->TakeEvents().empty()) << "events are handed out once";
}

TEST_F(RecorderTest, ClipsEndAtTheirEndUnlessTheyLoop) {
    struct Case {
        bool loop;
        double advance;
        bool playing;
        double position;
    };
    // The end itself counts as past the clip: at exactly 0.5 s a plain clip has stopped and is
    // back at 0, while a looping one has wrapped to 0. After 1.2 s the loop has run twice, which
    // leaves 1.2 - 2 * 0.5 = 0.2.
    const Case cases[] = {
        {false, 0.49, true, 0.49},
        {false, 0.5, false, 0.0},
        {true, 0.5, true, 0.0},
        {true, 1.2, true, 0.2},
    };
    for (const Case& c : cases) {
        AudioSource* source = MakeSource("Loop", crash, c.loop);
        source->Play();
        Update(c.advance);
        SCOPED_TRACE(testing::Message() << "loop " << c.loop << " after " << c.advance);
        EXPECT_EQ(source->isPlaying(), c.playing);
        EXPECT_NEAR(rec->State(source->sourceId()).position, c.position, 1e-9);
        // The looping cases would otherwise play on through the following cases' updates.
        source->Stop();
    }
}

TEST_F(RecorderTest, OneShotsOverlapOnOneSourceAndStopEndsThemAll) {
    AudioSource* se = MakeSource("SE");
    se->SetVolume(0.5f);
    se->PlayOneShot(crash);
    Update(0.1);
    se->PlayOneShot(crash, 0.5f);
    se->PlayOneShot(music);

    // This is a copy taken now, so the later checks ask the recorder again to see the new volume
    // and the ended voices.
    auto state = rec->State(se->sourceId());
    ASSERT_EQ(state.oneShots.size(), 3u);
    EXPECT_NEAR(state.oneShots[0].position, 0.1, 1e-9) << "a new one-shot must not restart earlier ones";
    // The source's volume times the one-shot's own scale: 0.5 * 0.5 = 0.25. Raising the source to
    // 1.0 below gives 1.0 * 0.5 = 0.5, so the scale must be kept apart from the source's volume.
    EXPECT_FLOAT_EQ(state.oneShots[1].volume, 0.25f);
    EXPECT_FALSE(se->isPlaying()) << "one-shots are not the source's own clip";

    se->SetVolume(1.0f);
    EXPECT_FLOAT_EQ(rec->State(se->sourceId()).oneShots[1].volume, 0.5f) << "playing one-shots follow the volume";

    Update(0.45);   // the first crash has ended, the second and the music go on
    // The first crash would be at 0.1 + 0.45 = 0.55 s, past its 0.5 s, and the second is only at
    // 0.45 s.
    EXPECT_EQ(rec->State(se->sourceId()).oneShots.size(), 2u);
    se->Stop();
    EXPECT_TRUE(rec->State(se->sourceId()).oneShots.empty());
    EXPECT_EQ(rec->audibleVoices(), 0);
}

TEST_F(RecorderTest, GlobalPauseSilencesEverythingAndResumesWhereItWas) {
    AudioSource* bgm = MakeSource("Bgm", music, true);
    AudioSource* se = MakeSource("SE");
    bgm->Play();
    se->PlayOneShot(crash);
    Update(0.2);

    AudioListener::SetPause(true);
    AudioListener::SetPause(true);   // a switch: the second call changes nothing
    EXPECT_TRUE(AudioListener::pause());
    EXPECT_TRUE(rec->paused());
    // Five seconds is longer than either clip. Had paused time counted, the crash would be gone
    // and the music would have wrapped to 5.2 - 2 * 2.0 = 1.2 s.
    Update(5.0);
    EXPECT_EQ(rec->audibleVoices(), 0);
    EXPECT_TRUE(bgm->isPlaying()) << "a paused source keeps its clip";
    EXPECT_NEAR(rec->State(bgm->sourceId()).position, 0.2, 1e-9);
    EXPECT_EQ(rec->State(se->sourceId()).oneShots.size(), 1u) << "the pause must not let the crash run out";

    AudioListener::SetPause(false);   // one resume undoes both pauses
    // The looping music and the crash, which still has 0.3 s left to play.
    EXPECT_EQ(rec->audibleVoices(), 2);
    Update(0.1);
    EXPECT_NEAR(rec->State(bgm->sourceId()).position, 0.3, 1e-9);
}

TEST_F(RecorderTest, SoundStartedWhilePausedStaysSilentThenStartsFromItsBeginning) {
    AudioSource* bgm = MakeSource("Bgm", music, true);
    AudioSource* se = MakeSource("SE");
    bgm->Play();
    Update(0.7);
    AudioListener::SetPause(true);
    bgm->Play();            // the settings page's music refresh during a pause
    se->PlayOneShot(crash);
    Update(1.0);
    EXPECT_EQ(rec->audibleVoices(), 0);
    EXPECT_TRUE(bgm->isPlaying());
    // Play takes effect during the pause as far as the position goes: the music leaves 0.7 s for 0
    // at once, and the second of paused time does not move it.
    EXPECT_DOUBLE_EQ(rec->State(bgm->sourceId()).position, 0.0);
    EXPECT_DOUBLE_EQ(rec->State(se->sourceId()).oneShots.at(0).position, 0.0);

    AudioListener::SetPause(false);
    EXPECT_EQ(rec->audibleVoices(), 2);
    Update(0.25);
    // If the paused second had been counted late, this would read 1.25.
    EXPECT_NEAR(rec->State(bgm->sourceId()).position, 0.25, 1e-9);
}

TEST_F(RecorderTest, ReplacingTheClipStopsOnlyTheSourcesOwnVoice) {
    AudioSource* bgm = MakeSource("Bgm", music, true);
    // The one-shot is started first so that it is there to survive both the Play and the clip
    // changes below.
    bgm->PlayOneShot(crash);
    bgm->Play();
    bgm->SetClip(music);   // the same clip: nothing changes
    EXPECT_TRUE(bgm->isPlaying());

    bgm->SetClip(nullptr);   // a scene switch clears the music's clip
    EXPECT_FALSE(bgm->isPlaying());
    EXPECT_EQ(bgm->clip(), nullptr);
    EXPECT_EQ(rec->State(bgm->sourceId()).oneShots.size(), 1u);
    bgm->Play();   // no clip: nothing to play
    EXPECT_FALSE(bgm->isPlaying());
}

TEST_F(RecorderTest, MusicIsTheLatestLoopingClipAndStopIsRecorded) {
    AudioSource* bgm = MakeSource("Bgm", music, true);
    AudioSource* merge = MakeSource("Merge", crash);
    bgm->Play();
    // Played after the music on purpose: the newest Play is not what decides music(), the newest
    // looping one is.
    merge->Play();   // not looping: not music
    EXPECT_EQ(rec->music().clip, "music");
    EXPECT_TRUE(rec->music().playing);

    bgm->Stop();
    // A stopped track is still remembered by name, so a caller must read playing as well as clip.
    EXPECT_EQ(rec->music().clip, "music");
    EXPECT_FALSE(rec->music().playing);
    const auto events = rec->TakeEvents();
    // Guards back(), which is undefined on an empty list.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, Kind::Stop);
    EXPECT_EQ(events.back().label, "Bgm");
    ASSERT_TRUE(rec->StateByLabel("Merge").has_value());
    EXPECT_EQ(rec->StateByLabel("Merge")->clip, "crash");
}

TEST_F(RecorderTest, ResetConfigurationRestartsLoopingMusicAndEndsTheRest) {
    AudioSource* bgm = MakeSource("Bgm", music, true);
    AudioSource* merge = MakeSource("Merge", crash);
    bgm->Play();
    merge->Play();
    merge->PlayOneShot(crash);
    // At 0.3 s the crash and its one-shot both have 0.2 s left, so their end below comes from the
    // reset and not from time.
    Update(0.3);
    AudioListener::SetPause(true);

    AudioSettings::ResetConfiguration();
    EXPECT_TRUE(bgm->isPlaying());
    EXPECT_DOUBLE_EQ(rec->State(bgm->sourceId()).position, 0.0);
    EXPECT_FALSE(merge->isPlaying());
    EXPECT_TRUE(rec->State(merge->sourceId()).oneShots.empty());
    EXPECT_TRUE(AudioListener::pause()) << "a reset must not lift the pause";
    // The music counts as playing again but is held by the pause, so isPlaying and audibility
    // differ here.
    EXPECT_EQ(rec->audibleVoices(), 0);
}

TEST_F(RecorderTest, DestroyedSourceFallsSilent) {
    AudioSource* bgm = MakeSource("Bgm", music, true);
    bgm->Play();
    // The id is copied while the source still exists, because bgm dangles once the scene is gone.
    // The recorder must still answer for that id.
    const SourceId id = bgm->sourceId();
    ASSERT_TRUE(engine::SceneManager::UnloadScene("AudioTest"));
    engine.RunFrame(1.0 / 60);
    EXPECT_FALSE(rec->State(id).playing);
    EXPECT_EQ(rec->audibleVoices(), 0);
}

TEST_F(RecorderTest, HiddenObjectKeepsPlaying) {
    AudioSource* bgm = MakeSource("Bgm", music, true);
    bgm->Play();
    bgm->gameObject()->SetActive(false);
    // Time must move after the object is hidden: the position shows that the voice really advances
    // and is not merely still marked as playing.
    Update(0.1);
    EXPECT_TRUE(bgm->isPlaying());
    EXPECT_NEAR(rec->State(bgm->sourceId()).position, 0.1, 1e-9);
}

} // namespace
} // namespace mb::audio
