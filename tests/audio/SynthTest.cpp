// The synthesizer's output: finite, loud enough and never clipped, in tune, click-free at the
// edges of a note and across the join of a loop.
#include "platform/audio/DemoClips.h"
#include "platform/audio/Synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>
#include <string>

namespace mb::audio::synth {
namespace {

// An empty buffer passes, so the tests pair this with a check on the peak, which silence or an
// empty buffer would fail.
bool AllFinite(const std::vector<float>& samples) {
    for (float s : samples)
        if (!std::isfinite(s)) return false;
    return true;
}

// The largest jump between neighbouring samples.
float LargestStep(const std::vector<float>& samples) {
    // Stays 0 for fewer than two samples. Starting the index at 1 avoids subtracting from an
    // unsigned size of zero.
    float step = 0;
    for (size_t i = 1; i < samples.size(); ++i) step = std::max(step, std::abs(samples[i] - samples[i - 1]));
    return step;
}

TEST(SynthTest, EveryWaveRendersAFiniteAudibleNote) {
    const struct {
        Wave wave;
        const char* name;
    } waves[] = {{Wave::Sine, "sine"}, {Wave::Triangle, "triangle"}, {Wave::Square, "square"},
                 {Wave::SoftSquare, "soft square"}, {Wave::Noise, "noise"}};
    for (const auto& w : waves) {
        for (const bool filtered : {false, true}) {
            SCOPED_TRACE(std::string(w.name) + (filtered ? " filtered" : ""));
            Instrument instrument;
            instrument.wave = w.wave;
            instrument.gain = 0.9f;
            instrument.lowPassHz = filtered ? 2000 : 0;
            // The pitch rises during the first 0.1 s of a 0.3 s note, so each wave is rendered
            // both while sweeping and at a steady pitch.
            instrument.sweepSemitones = 7;
            instrument.sweepTime = 0.1;
            std::vector<float> note = RenderNote(instrument, 440, 0.3);
            EXPECT_TRUE(AllFinite(note));
            EXPECT_GT(Peak(note), 0.05f);
            EXPECT_LE(Peak(note), 1.0f);
            // The buffer holds the held time plus the release, rounded up so that the last part of
            // a sample is not cut off.
            EXPECT_EQ(note.size(), static_cast<size_t>(std::ceil((0.3 + instrument.envelope.release) * kRate)));
            // A note starts and ends at rest, so it never clicks.
            EXPECT_LT(std::abs(note.front()), 0.01f);
            EXPECT_LT(std::abs(note.back()), 0.01f);
        }
    }
}

TEST(SynthTest, SineAt440HzCrossesZeroOnTime) {
    Instrument sine;
    // Attack, decay, sustain level, release: full level from the first sample and no tail, so the
    // envelope does not shape the wave being measured.
    sine.envelope = {0, 0, 1, 0};
    sine.gain = 1;
    const std::vector<float> tone = RenderNote(sine, 440, 0.1);
    // Rising crossings, placed between samples by straight interpolation.
    std::vector<double> crossings;
    for (size_t i = 1; i < tone.size(); ++i) {
        // The fraction is how far zero lies between the two samples: from -0.02 to 0.06 it is
        // -0.02 / -0.08 = 0.25, a quarter step past i - 1. Testing < 0 on one side and >= 0 on the
        // other counts a sample of exactly zero once.
        if (tone[i - 1] < 0 && tone[i] >= 0) crossings.push_back((i - 1) + tone[i - 1] / (tone[i - 1] - tone[i]));
    }
    ASSERT_GE(crossings.size(), 43u);   // 44 periods in 0.1 s; the one at 0 starts the note
    // Crossing k is the end of period k + 1, since the start of the tone has no negative sample
    // before it and is not counted.
    for (size_t k = 0; k < 43; ++k)
        EXPECT_NEAR(crossings[k], (k + 1) * kRate / 440.0, 0.05) << "crossing " << k + 1;
}

TEST(SynthTest, PitchSweepReachesItsTarget) {
    Instrument up;
    up.envelope = {0, 0, 1, 0};
    up.sweepSemitones = 12;
    up.sweepTime = 0.05;
    const std::vector<float> tone = RenderNote(up, 220, 0.3);
    // Counts the rising crossings between two times in seconds. The + 1 lets tone[i - 1] be read
    // even when from is 0.
    auto crossingsIn = [&](double from, double to) {
        int count = 0;
        for (auto i = static_cast<size_t>(from * kRate) + 1; i < static_cast<size_t>(to * kRate); ++i)
            if (tone[i - 1] < 0 && tone[i] >= 0) ++count;
        return count;
    };
    // Twelve semitones double 220 Hz to 440 Hz. The window opens at 0.1 s, after the 0.05 s sweep,
    // and should hold 88 periods; one more or less is allowed because its edges can cut a period.
    EXPECT_NEAR(crossingsIn(0.1, 0.3), 440 * 0.2, 1);
}

TEST(SynthTest, NoteNamesGiveMidiNumbers) {
    const struct {
        const char* name;
        int midi;
    } cases[] = {{"A4", 69}, {"C4", 60}, {"c4", 60}, {"C#5", 73}, {"Eb3", 51}, {"B#3", 60}, {"C-1", 0},
                 {"G9", 127}, {"G#9", -1}, {"H4", -1}, {"A", -1}, {"A10", -1}, {"", -1}, {"A#", -1}};
    // An accidental may carry into the next octave, as B#3 does: 59 + 1 = 60. The valid range is 0
    // to 127, so G#9, which would be 128, gives -1 just as a malformed name does. Callers must
    // test for -1 and not for 0, which is the valid C-1.
    for (const auto& c : cases) EXPECT_EQ(NoteNumber(c.name), c.midi) << c.name;
    EXPECT_DOUBLE_EQ(Frequency(69), 440.0);
    EXPECT_NEAR(Frequency(60), 261.6256, 1e-3);
}

TEST(SynthTest, EnvelopeFollowsItsStages) {
    // In stage order: 0.1 s attack, 0.2 s decay, a sustain level of 0.5 and 0.4 s release. At t
    // 0.2 the decay is half done, so the level is 1 - 0.5 * 0.5 = 0.75; at t 1.2 half of the
    // release has passed, which leaves 0.25.
    const Envelope env{0.1, 0.2, 0.5, 0.4};
    const struct {
        double t, held, level;
    } cases[] = {
        {0.0, 1.0, 0.0}, {0.05, 1.0, 0.5}, {0.1, 1.0, 1.0}, {0.2, 1.0, 0.75}, {0.5, 1.0, 0.5},
        {1.2, 1.0, 0.25}, {1.4, 1.0, 0.0}, {2.0, 1.0, 0.0},
        {0.15, 0.05, 0.375},   // released during the attack: falls from where it had got to
    };
    // In the last case the note is let go at 0.05 s, when the attack has reached 0.5. A quarter of
    // the release later it is 0.5 * 0.75 = 0.375; falling from the sustain stage or from full
    // level would be a different rule.
    for (const auto& c : cases) EXPECT_NEAR(env.Level(c.t, c.held), c.level, 1e-9) << "t " << c.t << " held " << c.held;
}

TEST(SynthTest, LoopRenderJoinsItsEndToItsStart) {
    Track track(120);
    Instrument pad;
    pad.wave = Wave::Triangle;
    pad.envelope = {0.01, 0.1, 0.8, 0.5};
    const int i = track.AddInstrument(pad);
    // The last note is still sounding at the end, and its release runs past it.
    track.Note("C4", 1, i).Note("G4", 1, i).Note("E4", 2, i);
    // The length counts beats only, 1 + 1 + 2, and leaves out the last note's release.
    EXPECT_DOUBLE_EQ(track.beats(), 4);

    const std::vector<float> loop = track.Render(true);
    // At 120 beats a minute 4 beats last 2 s. A looped render keeps exactly that length, or the
    // music would drift from its beat with each pass.
    ASSERT_EQ(loop.size(), static_cast<size_t>(2 * kRate));
    // A silent end would make the join checks below pass without testing anything.
    EXPECT_GT(std::abs(loop.back()), 0.05f) << "the fixture must ring up to the join";
    const float join = std::abs(loop.front() - loop.back());
    // The step from the last sample back to the first may be no larger than one the wave already
    // makes inside the loop.
    EXPECT_LE(join, LargestStep(loop));
    EXPECT_LT(join, 0.05f);

    const std::vector<float> once = track.Render(false);
    EXPECT_GT(once.size(), loop.size()) << "without looping the tail follows the end";
}

TEST(SynthTest, TrackMixesItsNotesAsTheirSumLoopedOrNot) {
    // Overlapping notes of two instruments, a chord placed at a beat, and a release that rings
    // past the end: the track's mix must be exactly the notes rendered one by one and summed.
    Track track(100);
    Instrument lead, pad;
    lead.wave = Wave::Square;
    lead.envelope = {0.005, 0.05, 0.6, 0.2};
    pad.wave = Wave::Noise;
    pad.lowPassHz = 1200;
    pad.envelope = {0.05, 0.2, 0.5, 0.9};
    const int a = track.AddInstrument(lead), b = track.AddInstrument(pad);
    // Note places at the running position and moves it on, and Rest only moves it: C5 lands on
    // beat 0, E5 on 1 and, after half a beat of rest, G5 on 2. At names its own beat, which lets
    // the two pad notes sound together from beat 1.
    track.Note("C5", 1, a).Note("E5", 0.5, a, 0.7f).Rest(0.5).Note("G5", 2, a);
    track.At(1, NoteNumber("C3"), 3, b, 0.8f).At(1, NoteNumber("G3"), 3, b);
    const double secondsPerBeat = 60.0 / 100;
    struct Placed {
        double beat;
        int midi;
        double beats;
        const Instrument* instrument;
        float velocity;
    };
    // The same five notes with their beats written out, in the order they were added to the track.
    // Keep that order, because float sums can change in their last bits when terms are added in
    // another order.
    const Placed notes[] = {{0, NoteNumber("C5"), 1, &lead, 1}, {1, NoteNumber("E5"), 0.5, &lead, 0.7f},
                            {2, NoteNumber("G5"), 2, &lead, 1}, {1, NoteNumber("C3"), 3, &pad, 0.8f},
                            {1, NoteNumber("G3"), 3, &pad, 1}};
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looped" : "once");
        // Four beats of 0.6 s, without any tail. MixInto then wraps the pad's release to the front
        // when looping, or lengthens the buffer when not.
        std::vector<float> expected(static_cast<size_t>(std::llround(track.beats() * secondsPerBeat * kRate)));
        for (const Placed& n : notes)
            MixInto(expected, RenderNote(*n.instrument, Frequency(n.midi), n.beats * secondsPerBeat, n.velocity),
                    static_cast<size_t>(std::llround(n.beat * secondsPerBeat * kRate)), 1.0f, loop);
        // Exact equality, with no tolerance. It also requires that rendering the same noise note
        // twice gives the same samples.
        EXPECT_TRUE(track.Render(loop) == expected);
    }
}

TEST(SynthTest, SoftLimitKeepsQuietSamplesAndBendsLoudOnesBelowTheCeiling) {
    // The first four samples lie at or below 0.76, which is 0.8 of the 0.95 ceiling, and must come
    // back unchanged. The other four lie above it and must be bent, on both sides of zero.
    std::vector<float> samples = {0.0f, 0.5f, -0.7f, 0.76f, 0.9f, -1.5f, 4.0f, -40.0f};
    const std::vector<float> before = samples;
    SoftLimit(samples, 0.95f);
    for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(samples[i], before[i]);
    for (size_t i = 4; i < samples.size(); ++i) {
        // Equality is allowed, since a sample as large as 40 may round to the ceiling itself.
        EXPECT_LE(std::abs(samples[i]), 0.95f);
        EXPECT_GT(std::abs(samples[i]), 0.76f);
        EXPECT_EQ(std::signbit(samples[i]), std::signbit(before[i]));
    }
    EXPECT_LT(samples[4], samples[6]) << "louder stays louder";
}

TEST(SynthTest, MixIntoGrowsOrWraps) {
    std::vector<float> dst(4, 0.0f);
    // From index 2 the first two halves land on 2 and 3, and the third wraps to index 0.
    MixInto(dst, {1, 1, 1}, 2, 0.5f, true);
    EXPECT_EQ(dst, (std::vector<float>{0.5f, 0, 0.5f, 0.5f}));
    // From index 3 the first sample adds to what is there, 0.5 + 1 = 1.5, and the other two
    // lengthen the buffer from 4 to 6.
    MixInto(dst, {1, 1, 1}, 3, 1.0f, false);
    EXPECT_EQ(dst, (std::vector<float>{0.5f, 0, 0.5f, 1.5f, 1, 1}));
}

TEST(DemoClipsTest, ClipsAreFiniteAudibleAndTheMelodyLoops) {
    const ClipPtr melody = DemoMelody();
    const ClipPtr pop = DemoPop();
    for (const ClipPtr& clip : {melody, pop}) {
        SCOPED_TRACE(clip->name());
        EXPECT_TRUE(AllFinite(clip->FloatSamples()));
        EXPECT_GT(Peak(clip->FloatSamples()), 0.05f);
        EXPECT_LE(Peak(clip->FloatSamples()), 1.0f);
        EXPECT_EQ(clip->channels(), 1);
    }
    EXPECT_DOUBLE_EQ(melody->length(), 4.0);
    // The melody's last sample meets its first when it loops, so the two must lie close together.
    EXPECT_LT(std::abs(melody->Sample(0, 0) - melody->Sample(melody->frames() - 1, 0)), 0.05f);
    EXPECT_GT(pop->length(), 0.05);
    EXPECT_LT(pop->length(), 0.3);
    // The pop is rendered a second time here and compared sample by sample in its stored 16-bit
    // form.
    EXPECT_EQ(DemoPop()->samples(), pop->samples()) << "rendering is deterministic";
}

TEST(SynthTest, ClipsHoldSixteenBitSamplesAsLoudAsTheFloatsTheyCameFrom) {
    // Checked at compile time, without making a clip: declval only names one for its type.
    static_assert(std::is_same_v<std::decay_t<decltype(std::declval<AudioClip>().samples())>, std::vector<int16_t>>);
    // The sum is kept in double so that many small squares are not lost, and an empty buffer gives
    // 0 instead of dividing by zero.
    auto rms = [](const std::vector<float>& s) {
        double sum = 0;
        for (float v : s) sum += static_cast<double>(v) * v;
        return s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size()));
    };
    Instrument loud;
    loud.wave = Wave::Square;
    loud.gain = 1.4f;   // past full scale, so the limiter has work to do
    Track track(120);
    track.AddInstrument(loud);
    // A2 sounds under both upper notes, so the voices add up and push the mix further into the
    // limiter.
    track.Note("A4", 1).Note("E5", 1).At(0, NoteNumber("A2"), 2);
    const struct {
        const char* name;
        std::vector<float> floats;
    } kCases[] = {
        {"quiet note", RenderNote(Instrument{}, 440, 0.2, 0.3f)},
        {"limited track", track.Render(true)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<float> reference = c.floats;
        // MakeClip is given the unlimited floats, so the reference gets the same limiting before
        // the two are compared.
        SoftLimit(reference);
        const ClipPtr clip = MakeClip(c.name, c.floats);
        ASSERT_EQ(clip->samples().size(), reference.size());
        const std::vector<float> stored = clip->FloatSamples();
        // The tolerance is one step of 16 bits, the scale on which rounding can change a level.
        EXPECT_NEAR(Peak(stored), Peak(reference), 1.0 / 32768);
        EXPECT_NEAR(rms(stored), rms(reference), 1.0 / 32768);
        EXPECT_LT(Peak(stored), 0.96f) << "nothing reaches full scale";
        // The largest difference is gathered first, so a mismatch is reported once and not for
        // thousands of samples.
        int worst = 0;
        for (size_t i = 0; i < reference.size(); ++i)
            worst = std::max(worst, std::abs(static_cast<int>(clip->samples()[i]) - AudioClip::ToInt16(reference[i])));
        EXPECT_EQ(worst, 0) << "each sample is its float rounded to 16 bits";
    }
    // The demo pop, already a clip, reads back within half a step of 16 bits wherever it is asked.
    const ClipPtr pop = DemoPop();
    // A stride of 97 frames spreads the checks over the whole clip without visiting each frame.
    // Converting a read-back float to 16 bits must give the very integer that was stored.
    for (size_t f = 0; f < pop->frames(); f += 97)
        EXPECT_EQ(AudioClip::ToInt16(pop->Sample(f, 0)), pop->samples()[f]);
}

} // namespace
} // namespace mb::audio::synth
