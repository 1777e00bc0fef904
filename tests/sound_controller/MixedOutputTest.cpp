// What a player hears: the in-game music at the master scene's volumes, with the loudest burst
// of effects a busy board makes on top, mixed by the sound device (SDL's disk driver writes the
// mix to a file). The mix must be clearly audible and must never reach full scale.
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
        mb::audio::Shutdown();   // closes the file
    }

    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    ASSERT_GE(samples.size(), 44100u * 11);

    // Music alone, from 0.5 s to 1.5 s (the start may hold the device's start-up silence).
    const Levels music = Measure(samples, 44100, 44100 * 3);
    const Levels all = Measure(samples, 0, samples.size());
    EXPECT_GT(music.rms, 0.02) << "the music must be clearly audible";
    EXPECT_EQ(all.atFullScale, 0u) << "peak " << all.peak;
    EXPECT_LT(all.peak, 32767 * 0.98);
    RecordProperty("music_rms", std::to_string(music.rms));
    RecordProperty("peak", std::to_string(all.peak));
    std::printf("music rms %.4f of full scale, mix peak %d (%.1f dBFS), full-scale samples %zu\n", music.rms, all.peak,
                20 * std::log10(std::max(all.peak, 1) / 32768.0), all.atFullScale);

    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    fs::remove_all(dir);
    mb::log::SetStderr(true);
}

} // namespace
