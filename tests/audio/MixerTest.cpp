// The SDL_mixer backend on SDL's silent drivers: "dummy" for the play rules, "disk" to read
// back exactly what the device was given, and a missing driver for the silent fallback.
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/DemoClips.h"
#include "platform/audio/MixerBackend.h"
#include "platform/audio/Recorder.h"
#include "platform/audio/Synth.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/log/Log.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace mb::audio {
namespace {

using namespace std::chrono_literals;

// Waits (up to a generous limit) for the audio thread; the test asserts what happened, not when.
template <class Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds limit = 10s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

ClipPtr Tone(const std::string& name, double seconds) {
    synth::Instrument sine;
    sine.envelope = {0.005, 0, 1, 0.005};
    return synth::MakeClip(name, synth::RenderNote(sine, 440, seconds));
}

class MixerTest : public testing::Test {
protected:
    void SetUp() override {
        engine::SceneManager::Register("MixerTest", [](engine::Scene&) {});
        engine::SceneManager::LoadScene("MixerTest", engine::LoadMode::Single);
        engine.RunFrame(1.0 / 60);
        scene = engine::SceneManager::GetSceneByName("MixerTest");
        log::SetStderr(false);
    }
    void TearDown() override {
        Shutdown();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        log::SetStderr(true);
    }
    AudioSource* MakeSource(const std::string& name) { return scene->CreateObject(name)->AddComponent<AudioSource>(); }

    engine::Engine engine;
    engine::Scene* scene = nullptr;
    log::Capture capture;
};

TEST_F(MixerTest, DummyDevicePlaysPausesAndResetsWithoutErrors) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(Start(BackendKind::Mixer), BackendKind::Mixer);
    EXPECT_STREQ(backendName(), "SDL_mixer");
    EXPECT_EQ(recorder(), nullptr);

    AudioSource* bgm = MakeSource("Bgm");
    bgm->SetClip(DemoMelody());
    bgm->SetLoop(true);
    bgm->Play();
    EXPECT_TRUE(bgm->isPlaying());
    bgm->Play();   // restart while playing
    EXPECT_TRUE(bgm->isPlaying());

    // More overlapping one-shots than the mixer starts with: channels must grow.
    AudioSource* se = MakeSource("SE");
    const ClipPtr pop = DemoPop();
    for (int i = 0; i < 40; ++i) se->PlayOneShot(pop, 0.5f);
    auto& mixer = dynamic_cast<MixerBackend&>(CurrentBackend());
    EXPECT_GE(mixer.channelCount(), 41);

    AudioListener::SetPause(true);
    EXPECT_TRUE(bgm->isPlaying());
    AudioSource* merge = MakeSource("Merge");
    merge->SetClip(Tone("short", 0.05));
    merge->Play();   // waits for the pause to end
    std::this_thread::sleep_for(150ms);
    EXPECT_TRUE(merge->isPlaying()) << "a clip asked for during the pause must not play out unheard";
    AudioListener::SetPause(false);
    EXPECT_TRUE(WaitFor([&] { return !merge->isPlaying(); })) << "a short clip ends by itself";

    AudioSettings::ResetConfiguration();
    EXPECT_STREQ(backendName(), "SDL_mixer");
    EXPECT_TRUE(bgm->isPlaying()) << "looping music comes back after a reset";

    bgm->Stop();
    EXPECT_FALSE(bgm->isPlaying());
    Update(1.0 / 60);
    for (const auto& line : capture.Lines()) EXPECT_NE(line.level, log::Level::Error) << line.text;
}

TEST_F(MixerTest, NoDeviceFallsBackToTheRecorderWithOneWarning) {
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    EXPECT_EQ(Start(BackendKind::Mixer), BackendKind::Recording);
    ASSERT_NE(recorder(), nullptr);

    AudioSource* se = MakeSource("SE");
    se->SetClip(DemoPop());
    se->Play();
    se->PlayOneShot(DemoPop());
    AudioSettings::ResetConfiguration();
    Update(0.1);
    EXPECT_EQ(recorder()->TakeEvents().size(), 3u);   // play, one-shot, reset

    int warnings = 0;
    for (const auto& line : capture.Lines()) {
        if (line.level == log::Level::Warning) ++warnings;
        EXPECT_NE(line.level, log::Level::Error) << line.text;
    }
    EXPECT_EQ(warnings, 1);
}

// A device that fails to open keeps SDL's audio up until the output shuts down (quitting at once
// would stall the start-up), and repeated failures hold no more than that one start.
TEST_F(MixerTest, AFailedOpenHoldsTheAudioSubsystemUntilShutdown) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/nonexistent-dir/out.raw", 1);
    ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_EQ(Start(BackendKind::Mixer), BackendKind::Recording);
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_EQ(Start(BackendKind::Mixer), BackendKind::Recording);
    Shutdown();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "every start of the subsystem is quit";
}

// Reads the whole device output written by the disk driver (signed 16-bit, stereo, 44100 Hz).
std::vector<int16_t> ReadRaw(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// sox's "Maximum amplitude" of a raw file, or a negative number when sox is not installed.
double SoxMaximumAmplitude(const std::string& path) {
    if (std::system("command -v sox >/dev/null 2>&1") != 0) return -1;
    const std::string statsFile = path + ".stat";
    const std::string command = "sox -t raw -r 44100 -e signed -b 16 -c 2 '" + path + "' -n stat 2>'" + statsFile + "'";
    if (std::system(command.c_str()) != 0) return -1;
    std::ifstream stats(statsFile);
    std::string line;
    while (std::getline(stats, line)) {
        if (line.rfind("Maximum amplitude:", 0) == 0) return std::stod(line.substr(line.find(':') + 1));
    }
    return -1;
}

TEST_F(MixerTest, DiskDriverWritesTheDemoClipsAsTheyAre) {
    const auto dir = std::filesystem::temp_directory_path() / ("mb_audio_disk_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "out.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    ASSERT_EQ(Start(BackendKind::Mixer), BackendKind::Mixer);

    const ClipPtr pop = DemoPop();
    const ClipPtr melody = DemoMelody();
    AudioSource* se = MakeSource("SE");
    se->PlayOneShot(pop);
    const size_t wanted = static_cast<size_t>(AudioClip::kSampleRate) * 4 * 1;   // one second of output
    // The melody starts only once the whole pop is in the file: on a busy machine the device may
    // start late, and the two must not overlap for the comparison below.
    ASSERT_TRUE(WaitFor([&] {
        if (!std::filesystem::exists(path)) return false;
        const std::vector<int16_t> sofar = ReadRaw(path);
        size_t sound = 0;
        while (sound < sofar.size() && sofar[sound] == 0) ++sound;
        return sound < sofar.size() && sofar.size() >= sound + pop->frames() * 2 + AudioClip::kSampleRate / 10;
    }));
    AudioSource* bgm = MakeSource("Bgm");
    bgm->SetClip(melody);
    bgm->Play();
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::file_size(path) >= wanted * 2; }));
    Shutdown();   // closes the file

    const std::vector<int16_t> out = ReadRaw(path);
    // The pop is alone at first, at full volume: the output is the clip itself, on both sides.
    auto level = [&](size_t frame) { return static_cast<int>(AudioClip::ToInt16(pop->Sample(frame, 0))); };
    size_t clipStart = 0;
    while (clipStart < pop->frames() && level(clipStart) == 0) ++clipStart;
    size_t first = 0;
    while (first < out.size() && out[first] == 0) ++first;
    first -= first % 2;
    ASSERT_GE(first, clipStart * 2);
    first -= clipStart * 2;   // align the clip's first sound with the output's
    ASSERT_LT(first + pop->frames() * 2, out.size());
    int worst = 0;
    for (size_t i = 0; i < pop->frames() / 2; ++i) {
        const int expected = level(i);
        worst = std::max({worst, std::abs(out[first + 2 * i] - expected), std::abs(out[first + 2 * i + 1] - expected)});
    }
    EXPECT_LE(worst, 2) << "the device must get the clip's samples unchanged";

    // Whatever follows is the melody: loud enough to hear and never clipped.
    int peak = 0;
    double energy = 0;
    const size_t melodyFrom = first + pop->frames() * 2;
    for (size_t i = melodyFrom; i < out.size(); ++i) {
        peak = std::max(peak, std::abs(static_cast<int>(out[i])));
        energy += static_cast<double>(out[i]) * out[i];
    }
    const double rms = std::sqrt(energy / static_cast<double>(out.size() - melodyFrom)) / 32768.0;
    EXPECT_GT(rms, 0.02);
    EXPECT_LT(peak, 32767);

    const double soxPeak = SoxMaximumAmplitude(path);
    if (soxPeak >= 0) {
        EXPECT_GT(soxPeak, 0.05);
        EXPECT_LE(soxPeak, 1.0);
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace mb::audio
