// The sound bank as the game and a listener meet it: every clip there under its field's name,
// with a plausible length and level; the music joins its own start without a click or a gap;
// the effects sound at once and fade out to silence; and a fresh build gives the same samples.
#include "scenes/sound/SoundBank.h"

#include "platform/audio/Synth.h"
#include "scenes/sound/Score.h"

#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace mb::sound {
namespace {

constexpr int kRate = audio::AudioClip::kSampleRate;

size_t Frames(double seconds) {
    return static_cast<size_t>(seconds * kRate);
}

float PeakOf(const std::vector<float>& s, size_t from, size_t to) {
    float peak = 0;
    for (size_t i = from; i < to && i < s.size(); ++i) peak = std::max(peak, std::abs(s[i]));
    return peak;
}

double RmsOf(const std::vector<float>& s, size_t from, size_t to) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = from; i < to && i < s.size(); ++i, ++n) sum += static_cast<double>(s[i]) * s[i];
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0;
}

double Mean(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) sum += v;
    return s.empty() ? 0 : sum / static_cast<double>(s.size());
}

// The step between neighbouring samples that nine in ten stay under: an ordinary step of this clip.
float OrdinaryStep(const std::vector<float>& s) {
    std::vector<float> steps;
    steps.reserve(s.size());
    for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
    const size_t at = steps.size() * 9 / 10;
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(at), steps.end());
    return steps[at];
}

struct Expected {
    audio::ClipPtr SoundBank::*field;
    const char* name;
    double minSeconds;
    double maxSeconds;
    float minPeak;
    float maxPeak;
    double loopSeconds;   // music: a whole number of bars, so the beat never stumbles at the join
};

// Music sits around half scale under the effects; effects land at 0.7 to 0.8.
const Expected kClips[] = {
    {&SoundBank::TitleMusic, "clip_TitleMusic", 15, 40, 0.4f, 0.6f, 8 * 4 * 60.0 / 96},
    {&SoundBank::InGameMusic, "bgm_Pahse_1_Default", 20, 40, 0.4f, 0.6f, 16 * 4 * 60.0 / 120},
    {&SoundBank::CrisisMusic, "bgm_Pahse_2_Default", 20, 40, 0.4f, 0.6f, 16 * 4 * 60.0 / 150},
    {&SoundBank::BubbleCrash, "se_Bubble_Crash", 0.05, 0.3, 0.6f, 0.8f, 0},
    {&SoundBank::BubblePop, "se_Bubble_Pop", 0.08, 0.5, 0.7f, 0.85f, 0},
    {&SoundBank::GameOver, "se_GameOver", 1.0, 4.0, 0.7f, 0.85f, 0},
    {&SoundBank::Explosion, "Sound_Explosion", 0.4, 2.0, 0.7f, 0.85f, 0},
    {&SoundBank::ButtonClick, "se_Button_Click", 0.02, 0.15, 0.6f, 0.8f, 0},
};

TEST(SoundBankTest, EveryClipIsThereWithItsNameLengthAndLevel) {
    const SoundBank& bank = Sounds();
    std::set<std::string> names;
    for (const Expected& e : kClips) {
        SCOPED_TRACE(e.name);
        const audio::ClipPtr& clip = bank.*e.field;
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name(), e.name);
        EXPECT_TRUE(names.insert(clip->name()).second) << "two clips share a name";
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_GE(clip->length(), e.minSeconds);
        EXPECT_LE(clip->length(), e.maxSeconds);
        if (e.loopSeconds > 0) {
            EXPECT_EQ(clip->frames(), static_cast<size_t>(std::llround(e.loopSeconds * kRate)));
        }

        const std::vector<float> s = clip->FloatSamples();
        EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](float v) { return std::isfinite(v); }));
        const float peak = PeakOf(s, 0, s.size());
        EXPECT_GE(peak, e.minPeak);
        EXPECT_LE(peak, e.maxPeak);
        // Nothing pressed against full scale, and no offset that would thump at start and stop.
        EXPECT_LT(peak, 0.95f);
        EXPECT_LT(std::abs(Mean(s)), 0.005);
    }
    EXPECT_EQ(bank.Music().size() + bank.Effects().size(), std::size(kClips));
}

TEST(SoundBankTest, MusicJoinsItsStartWithoutAClickOrAGap) {
    for (const audio::ClipPtr& clip : Sounds().Music()) {
        SCOPED_TRACE(clip->name());
        const std::vector<float> s = clip->FloatSamples();
        ASSERT_GT(s.size(), Frames(1));
        // The step across the join is no larger than one of the clip's own ordinary steps.
        const float join = std::abs(s.front() - s.back());
        EXPECT_LE(join, std::max(0.002f, OrdinaryStep(s)));
        // The music is still playing at the end and already playing at the start, so a repeat
        // has no hole in it.
        const double overall = RmsOf(s, 0, s.size());
        EXPECT_GT(RmsOf(s, s.size() - Frames(0.1), s.size()), 0.2 * overall);
        EXPECT_GT(RmsOf(s, 0, Frames(0.1)), 0.2 * overall);
    }
}

TEST(SoundBankTest, EffectsSoundAtOnceAndEndInSilence) {
    for (const audio::ClipPtr& clip : Sounds().Effects()) {
        SCOPED_TRACE(clip->name());
        const std::vector<float> s = clip->FloatSamples();
        const float peak = PeakOf(s, 0, s.size());
        EXPECT_GE(PeakOf(s, 0, Frames(0.02)), 0.3f * peak) << "the effect lags behind its cause";
        EXPECT_LT(PeakOf(s, s.size() - Frames(0.005), s.size()), 0.01f) << "the effect is cut off";
        EXPECT_LT(std::abs(s.back()), 0.001f);
    }
}

TEST(SoundBankTest, AFreshBuildGivesTheSameSamplesAndSoundsIsBuiltOnce) {
    const SoundBank& shared = Sounds();
    EXPECT_EQ(&shared, &Sounds());
    EXPECT_EQ(shared.InGameMusic, Sounds().InGameMusic);

    const SoundBank fresh = BuildSoundBank();
    for (const Expected& e : kClips) {
        SCOPED_TRACE(e.name);
        EXPECT_NE(shared.*e.field, fresh.*e.field);
        EXPECT_EQ((shared.*e.field)->samples(), (fresh.*e.field)->samples());
    }
}

TEST(SoundBankTest, PhrasesPlaceNotesRestsAndRejectMalformedWords) {
    const struct {
        const char* phrase;
        double endBeat;
        int errors;
    } cases[] = {
        {"C5/1 E5/.5 r/.5 G5/2", 4, 0},
        {"  C5/1   r/0.25 ", 1.25, 0},
        {"", 0, 0},
        {"H5/1 C5/1", 2, 1},       // an unknown note keeps its time as a rest
        {"C5 E5/x C5/-1 C5/1", 1, 3},   // a word without a usable length is skipped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phrase);
        log::Capture capture;
        audio::synth::Track track(120);
        audio::synth::Instrument voice;
        const int index = track.AddInstrument(voice);
        EXPECT_DOUBLE_EQ(PhraseAt(track, 0, index, c.phrase), c.endBeat);
        int errors = 0;
        for (const log::Line& line : capture.Lines()) errors += line.level == log::Level::Error;
        EXPECT_EQ(errors, c.errors);
    }
}

TEST(SoundBankTest, AVoicedPhraseLandsWhereAndAsLongAsAsked) {
    // At 60 beats a minute, one beat from beat 2, an octave up, held for half its length.
    audio::synth::Track track(60);
    audio::synth::Instrument sine;
    sine.envelope = {0.001, 0.01, 1.0, 0.001};
    const int index = track.AddInstrument(sine);
    EXPECT_DOUBLE_EQ(PhraseAt(track, 2, index, "A3/1", {.transpose = 12, .gate = 0.5}), 3);
    const std::vector<float> s = track.Render(false);
    EXPECT_LT(PeakOf(s, 0, Frames(1.99)), 1e-6f);
    EXPECT_NEAR(static_cast<double>(s.size()) / kRate, 2.501, 0.002);
    // Rising zero crossings over the held half second: 220 for A4.
    int crossings = 0;
    for (size_t i = Frames(2.0) + 1; i < Frames(2.5); ++i) crossings += s[i - 1] < 0 && s[i] >= 0;
    EXPECT_NEAR(crossings, 220, 1);
}

TEST(SoundBankTest, BuildingLogsNoBadNote) {
    log::Capture capture;
    BuildSoundBank();
    for (const log::Line& line : capture.Lines()) EXPECT_NE(line.level, log::Level::Error) << line.text;
}

} // namespace
} // namespace mb::sound
