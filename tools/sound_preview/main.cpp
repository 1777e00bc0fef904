// sound_preview OUT_DIR: renders the sound bank, reports how long that took, and writes each
// clip as OUT_DIR/<clip name>.wav with its length and peak, so a person can listen to the
// game's sounds and a tool such as sox can measure them.
#include "scenes/sound/Effects.h"
#include "scenes/sound/Music.h"
#include "scenes/sound/SoundBank.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code error;
    std::filesystem::create_directories(out, error);
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", out.c_str(), error.message().c_str());
        return 1;
    }

    using Clock = std::chrono::steady_clock;
    auto milliseconds = [](Clock::time_point since) {
        return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
    };
    const auto start = Clock::now();
    const mb::sound::SoundBank bank = mb::sound::BuildSoundBank();
    std::printf("rendered the bank in %.1f ms\n", milliseconds(start));

    // Each clip alone on this thread, to see which one bounds the bank's time.
    const struct {
        const char* name;
        mb::audio::ClipPtr (*make)();
    } makers[] = {
        {"title music", mb::sound::TitleMusicClip}, {"in-game music", mb::sound::InGameMusicClip},
        {"crisis music", mb::sound::CrisisMusicClip}, {"crash", mb::sound::BubbleCrashClip},
        {"pop", mb::sound::BubblePopClip}, {"game over", mb::sound::GameOverClip},
        {"explosion", mb::sound::ExplosionClip}, {"click", mb::sound::ButtonClickClip},
    };
    for (const auto& maker : makers) {
        const auto one = Clock::now();
        maker.make();
        std::printf("  %-14s %6.1f ms alone\n", maker.name, milliseconds(one));
    }

    auto clips = bank.Music();
    for (const auto& clip : bank.Effects()) clips.push_back(clip);
    int failures = 0;
    for (const auto& clip : clips) {
        float peak = 0;
        for (float s : clip->FloatSamples()) peak = std::max(peak, std::abs(s));
        const std::filesystem::path file = out / (clip->name() + ".wav");
        const bool written = clip->WriteWav(file.string());
        std::printf("%-22s %7.3f s  peak %.3f  %s\n", clip->name().c_str(), clip->length(), peak,
                    written ? file.c_str() : "NOT WRITTEN");
        if (!written) ++failures;
    }
    return failures == 0 ? 0 : 1;
}
