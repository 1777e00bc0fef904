// What a player hears: the in-game music at the master scene's volumes, with the loudest burst
// of effects a busy board makes on top, mixed by the sound device (SDL's disk driver writes the
// mix to a file). The music's loud passages sit a few dB under the effects' peaks, so both are
// heard, and the mix never reaches full scale.
#include "platform/audio/Audio.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/log/Log.h"
#include "scenes/sound/SoundBank.h"
#include "tests/sound_controller/SoundTestScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Waits (up to a generous limit) for the disk driver to have written `bytes`.
bool WaitForBytes(const fs::path& path, uintmax_t bytes) {
    const auto until = std::chrono::steady_clock::now() + 20s;
    std::error_code error;
    while (!fs::exists(path, error) || fs::file_size(path, error) < bytes) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

struct Levels {
    int peak = 0;
    double rms = 0;       // of full scale
    size_t atFullScale = 0;
};

// Signed 16-bit stereo, as the mixer opens the device.
Levels Measure(const std::vector<int16_t>& samples, size_t from, size_t to) {
    Levels l;
    double energy = 0;
    for (size_t i = from; i < to; ++i) {
        const int s = std::abs(static_cast<int>(samples[i]));
        l.peak = std::max(l.peak, s);
        if (s >= 32767) ++l.atFullScale;
        energy += static_cast<double>(s) * s;
    }
    l.rms = to > from ? std::sqrt(energy / static_cast<double>(to - from)) / 32768.0 : 0;
    return l;
}

double Db(double ofFullScale) { return 20 * std::log10(std::max(ofFullScale, 1e-9)); }

// The loudest RMS over any 400 ms of a clip, as a fraction of full scale: the level of its
// loud passages, which is what the ear weighs against an effect's attack.
double LoudestPassage(const mb::audio::AudioClip& clip) {
    const std::vector<float> s = clip.FloatSamples();
    constexpr size_t kWindow = 44100 * 2 / 5;
    double energy = 0, loudest = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        energy += static_cast<double>(s[i]) * s[i];
        if (i >= kWindow) energy -= static_cast<double>(s[i - kWindow]) * s[i - kWindow];
        if (i + 1 >= kWindow) loudest = std::max(loudest, energy);
    }
    return std::sqrt(std::max(loudest, 0.0) / static_cast<double>(kWindow));
}

float ClipPeak(const mb::audio::AudioClip& clip) {
    float peak = 0;
    for (float v : clip.FloatSamples()) peak = std::max(peak, std::abs(v));
    return peak;
}

TEST(MixedOutput, InGameMusicWithABurstOfEffectsIsAudibleAndNeverClips) {
    mb::log::SetStderr(false);
    const fs::path dir = fs::temp_directory_path() / ("mb_sound_mix_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path path = dir / "mix.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    const mb::sound::SoundBank& bank = mb::sound::Sounds();   // rendered before the device runs

    {
        ASSERT_EQ(mb::audio::Start(mb::audio::BackendKind::Mixer), mb::audio::BackendKind::Mixer);
        mb::engine::Engine engine;
        mb::engine::SceneManager::Register("Test_Master", soundtest::BuildMaster);
        mb::engine::SceneManager::LoadScene("Test_Master", mb::engine::LoadMode::Single);
        engine.RunFrame(1.0 / 60);
        soundtest::SetSwitches(true, true, true);
        CS_Sound_Controller& sound = *CS_Sound_Controller::Sound_Controller;

        constexpr uintmax_t kSecond = 44100 * 2 * 2;
        sound.PlayBgm(bank.InGameMusic);
        ASSERT_TRUE(WaitForBytes(path, 3 * kSecond / 2));
        // The densest moment of play: a bomb goes off as a merge lands (its crash and its pop in
        // the same frame), and the next crash comes as soon as the 0.1 s spacing allows.
        sound.playSE(bank.Explosion);
        sound.playSE(bank.BubbleCrash);
        sound.playSE_Merge(bank.BubblePop);
        ASSERT_TRUE(WaitForBytes(path, 3 * kSecond / 2 + kSecond / 10));
        sound.playSE(bank.BubbleCrash);
        sound.playSE_Merge(bank.BubblePop);
        ASSERT_TRUE(WaitForBytes(path, 3 * kSecond));
        // Game over: the chain stops the music before its sound.
        sound.StopBgm();
        sound.playSE(bank.GameOver);
        ASSERT_TRUE(WaitForBytes(path, 11 * kSecond / 2));
        // The loudest effect on its own, for its peak as the player hears it.
        sound.playSE(bank.Explosion);
        ASSERT_TRUE(WaitForBytes(path, 7 * kSecond));
        mb::audio::Shutdown();   // closes the file
    }

    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    ASSERT_GE(samples.size(), 44100u * 14);

    // Music alone, from 0.5 s to 1.5 s (the start may hold the device's start-up silence).
    const Levels music = Measure(samples, 44100, 44100 * 3);
    // The lone explosion, from 5.5 s on (the game-over sound has ended by then).
    const Levels effect = Measure(samples, 44100 * 11, samples.size());
    const Levels all = Measure(samples, 0, samples.size());
    EXPECT_GT(music.rms, 0.02) << "the music must be clearly audible";
    EXPECT_EQ(all.atFullScale, 0u) << "peak " << all.peak;
    EXPECT_LT(all.peak, 32767 * 0.98);

    // The mixer scales linearly, so the music's loudest passage anywhere in the piece is the
    // clip's at the music volume; the effect's peak is the one recorded.
    const double loudMusic = LoudestPassage(*bank.InGameMusic) * soundtest::kMusicVolume;
    const double effectPeak = effect.peak / 32768.0;
    const double gapDb = Db(effectPeak) - Db(loudMusic);
    EXPECT_GE(gapDb, 3.0) << "the music drowns the effects";
    EXPECT_LE(gapDb, 6.0) << "the music is buried under the effects";
    // The worst moment, the burst above over the music's loudest sample, stays under full scale.
    const double worst = ClipPeak(*bank.InGameMusic) * soundtest::kMusicVolume +
                         (ClipPeak(*bank.Explosion) + ClipPeak(*bank.BubbleCrash) + ClipPeak(*bank.BubblePop)) *
                             soundtest::kEffectsVolume;
    EXPECT_LT(worst, 0.98);

    RecordProperty("music_rms", std::to_string(music.rms));
    RecordProperty("peak", std::to_string(all.peak));
    std::printf("music rms %.1f dBFS (0.5-1.5 s), loudest 400 ms %.1f dBFS, peak %.1f dBFS; effect peak %.1f dBFS "
                "(gap %.1f dB); mix peak %.1f dBFS, worst case %.1f dBFS; full-scale samples %zu\n",
                Db(music.rms), Db(loudMusic), Db(ClipPeak(*bank.InGameMusic) * soundtest::kMusicVolume),
                Db(effectPeak), gapDb, Db(all.peak / 32768.0), Db(worst), all.atFullScale);

    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    fs::remove_all(dir);
    mb::log::SetStderr(true);
}

} // namespace
