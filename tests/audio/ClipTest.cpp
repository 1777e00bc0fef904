// Clips: what goes in is what a WAV reader gets back, and bad samples never reach a device.
#include "platform/audio/AudioClip.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <future>
#include <limits>
#include <thread>

namespace mb::audio {
namespace {

// Checks AudioClip from both ends: samples put in as integers or floats, and what comes back
// through Sample, WAV output and SDL's own WAV reader. Samples are interleaved by channel, so a
// frame is one sample per channel. A clip made with Later has its name at once, but reading its
// samples blocks until the promise behind it is fulfilled.
TEST(AudioClipTest, WavReadsBackThroughSdl) {
    // Six values make three stereo frames and include both 16-bit extremes, where a round trip
    // through float or a wrong scale would show first.
    const int16_t stereo[] = {0, 32767, -32768, 1000, -1000, 5};
    const ClipPtr clip = AudioClip::FromInt16("pair", stereo, 2);
    ASSERT_EQ(clip->frames(), 3u);
    EXPECT_DOUBLE_EQ(clip->length(), 3.0 / 44100);

    const auto path = (std::filesystem::temp_directory_path() / "mb_clip_test.wav").string();
    ASSERT_TRUE(clip->WriteWav(path));
    SDL_AudioSpec spec{};
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    ASSERT_NE(SDL_LoadWAV(path.c_str(), &spec, &data, &bytes), nullptr) << SDL_GetError();
    EXPECT_EQ(spec.freq, 44100);
    EXPECT_EQ(spec.channels, 2);
    EXPECT_EQ(spec.format, AUDIO_S16LSB);
    ASSERT_EQ(bytes, sizeof(stereo));
    const auto* read = reinterpret_cast<const int16_t*>(data);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(read[i], stereo[i]) << "16-bit samples pass unchanged, at " << i;
    EXPECT_EQ(AudioClip::ToInt16(1.0f), 32767);
    // Out-of-range input is held at the limit instead of wrapping round.
    EXPECT_EQ(AudioClip::ToInt16(-3.0f), -32768);
    SDL_FreeWAV(data);
    std::filesystem::remove(path);
}

TEST(AudioClipTest, BadSamplesAndShapesAreMadeSafe) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Five values in two channels make two frames, and the last -0.25 is dropped. The NaN lands at
    // frame 0, channel 1 and the infinity at frame 1, channel 0; both must read as silence.
    const ClipPtr clip = AudioClip::FromFloat("odd", {0.5f, nan, inf, 2.0f, -0.25f}, 2);
    ASSERT_EQ(clip->frames(), 2u) << "half a frame is dropped";
    EXPECT_EQ(clip->Sample(0, 1), 0.0f);
    EXPECT_EQ(clip->Sample(1, 0), 0.0f);
    EXPECT_EQ(clip->Sample(5, 0), 0.0f) << "past the end reads as silence";

    // An impossible channel count of 7 falls back to mono.
    const ClipPtr mono = AudioClip::FromFloat("mono", {0.25f}, 7);
    EXPECT_EQ(mono->channels(), 1);
    EXPECT_EQ(mono->Sample(0, 1), 0.25f) << "mono answers for both channels";
    EXPECT_NE(mono->id(), clip->id());
    EXPECT_FALSE(mono->WriteWav("/nonexistent-dir/x.wav"));
}

// Music is handed out before it is rendered: the handle's name and id are there at once, and
// whoever reads its samples first waits for them instead of finding an empty clip.
TEST(AudioClipTest, AClipMadeLaterWaitsForItsSamplesWhenRead) {
    std::promise<ClipPtr> made;
    const ClipPtr later = AudioClip::Later("later", made.get_future().share());
    EXPECT_EQ(later->name(), "later");

    std::atomic<bool> readerDone{false};
    size_t framesSeen = 0;
    std::thread reader([&] {
        // A plain variable is enough, as the test reads it only after join.
        framesSeen = later->frames();
        readerDone = true;
    });
    // Gives the reader time to reach the wait; a slow machine can only make this check weaker, not
    // fail it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(readerDone) << "the reader waits for the samples";
    const int16_t stereo[] = {1, -1, 2, -2};
    const ClipPtr source = AudioClip::FromInt16("source", stereo, 2);
    made.set_value(source);
    reader.join();

    EXPECT_EQ(framesSeen, 2u);
    EXPECT_EQ(later->channels(), 2);
    EXPECT_EQ(later->samples(), source->samples());
    EXPECT_EQ(later->WavBytes(), source->WavBytes());
    EXPECT_NE(later->id(), source->id()) << "backends key their copies on the handle they were given";
}

} // namespace
} // namespace mb::audio
