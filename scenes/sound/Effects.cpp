// Each effect is a few synthesizer voices mixed at set offsets, then scaled to its level.
#include "scenes/sound/Effects.h"

#include "platform/audio/Synth.h"
#include "scenes/sound/Score.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace mb::sound {

namespace {

using audio::synth::Instrument;
using audio::synth::RenderNote;
using audio::synth::Wave;

// Rounds to the nearest frame, so an offset is at most half a frame off. The cast is to an
// unsigned type, so seconds must not be negative.
size_t Frames(double seconds) {
    return static_cast<size_t>(std::llround(seconds * audio::synth::kRate));
}

// A second one-pole low-pass, for noise that should rumble rather than hiss.
void LowPass(std::vector<float>& samples, double hz) {
    // The share of the gap to the input that is closed on each frame. A lower cutoff gives a
    // smaller share and a duller sound; the result stays between 0 and 1 for any positive cutoff.
    const double k = 1.0 - std::exp(-2.0 * std::numbers::pi * hz / audio::synth::kRate);
    double state = 0;
    for (float& s : samples) {
        state += k * (s - state);
        s = static_cast<float>(state);
    }
}

// Low-pass noise keeps a little offset; a gentle high-pass at 30 Hz takes it out.
void RemoveOffset(std::vector<float>& samples) {
    // A steady input adds nothing after the first frame, since s - previousIn is then 0, and out
    // shrinks by this factor each frame until the offset is gone.
    const double k = std::exp(-2.0 * std::numbers::pi * 30.0 / audio::synth::kRate);
    double previousIn = 0;
    double out = 0;
    for (float& s : samples) {
        out = k * (out + s - previousIn);
        // The input has to be kept before s is overwritten with the output, because the next frame
        // needs the unfiltered difference.
        previousIn = s;
        s = static_cast<float>(out);
    }
}

// Shapes the tail into a smooth fade to silence over the last `seconds`.
void FadeOut(std::vector<float>& samples, double seconds) {
    // A clip shorter than the fade is faded over its whole length. An empty one gives 0 frames, so
    // the loop and its division never run.
    const size_t frames = std::min(samples.size(), Frames(seconds));
    const size_t from = samples.size() - frames;
    for (size_t i = 0; i < frames; ++i) {
        // x falls from 1 to 1/frames and is squared below: over 4 frames the gains are 1, 0.5625,
        // 0.25 and 0.0625. The last frame ends very low but not at exactly zero.
        const double x = static_cast<double>(frames - i) / static_cast<double>(frames);
        samples[from + i] *= static_cast<float>(x * x);
    }
}

// The order matters. The high-pass has a decaying tail of its own, so it runs before the fade that
// must close the clip, and both can change the loudest sample, so the level is set last.
audio::ClipPtr Finish(std::string name, std::vector<float> samples, float peak) {
    RemoveOffset(samples);
    FadeOut(samples, 0.01);
    audio::synth::Normalize(samples, peak);
    return audio::synth::MakeClip(std::move(name), std::move(samples));
}

} // namespace

audio::ClipPtr BubbleCrashClip() {
    Instrument body;
    body.wave = Wave::Sine;
    body.envelope = {0.002, 0.09, 0.0, 0.02};
    body.gain = 0.8f;
    // Five semitones down takes the D3 below to A2 within 0.06 s, which gives the bump its weight.
    body.sweepSemitones = -5;
    body.sweepTime = 0.06;
    // An octave partial that fades within a few tens of milliseconds, so the bump still
    // reads on small speakers that cannot play its low body.
    Instrument knock = body;
    // The copy keeps the body's sweep, so the partial glides along with it and stays an octave
    // above throughout.
    knock.envelope = {0.002, 0.035, 0.0, 0.01};
    knock.gain = 0.22f;
    Instrument thud;
    thud.wave = Wave::Noise;
    thud.envelope = {0.001, 0.025, 0.0, 0.01};
    thud.gain = 0.35f;
    thud.lowPassHz = 700;
    thud.noiseSeed = 5;

    const double d3 = audio::synth::Frequency(Midi("D3"));
    std::vector<float> samples = RenderNote(body, d3, 0.1);
    audio::synth::MixInto(samples, RenderNote(knock, d3 * 2, 0.04), 0);
    audio::synth::MixInto(samples, RenderNote(thud, 0, 0.03), 0);
    // Filters the finished mix, so the knock and the thud are rounded off together with the body.
    // It comes before Finish because it lowers the peak that Finish scales.
    LowPass(samples, 1500);
    return Finish("se_Bubble_Crash", std::move(samples), 0.7f);
}

audio::ClipPtr BubblePopClip() {
    Instrument body;
    body.wave = Wave::Sine;
    body.envelope = {0.002, 0.11, 0.0, 0.03};
    body.gain = 0.7f;
    // Seven semitones up is a fifth: G5 rises to D6 in 0.04 s. The overtone copies this sweep and
    // goes from G6 to D7, the note on which the sparkle enters at 0.035 s.
    body.sweepSemitones = 7;
    body.sweepTime = 0.04;
    Instrument overtone = body;
    overtone.envelope = {0.002, 0.05, 0.0, 0.02};
    overtone.gain = 0.2f;
    Instrument sparkle;
    sparkle.wave = Wave::Triangle;
    sparkle.envelope = {0.002, 0.08, 0.0, 0.04};
    sparkle.gain = 0.22f;
    sparkle.lowPassHz = 6000;
    Instrument click;
    click.wave = Wave::Noise;
    click.envelope = {0.001, 0.008, 0.0, 0.004};
    click.gain = 0.25f;
    click.lowPassHz = 4000;
    click.noiseSeed = 9;

    const double g5 = audio::synth::Frequency(Midi("G5"));
    std::vector<float> samples = RenderNote(body, g5, 0.11);
    audio::synth::MixInto(samples, RenderNote(overtone, g5 * 2, 0.05), 0);
    audio::synth::MixInto(samples, RenderNote(click, 0, 0.01), 0);
    // The sparkle lands on the fifth the body rose to, an octave up.
    audio::synth::MixInto(samples, RenderNote(sparkle, audio::synth::Frequency(Midi("D7")), 0.08), Frames(0.035));
    return Finish("se_Bubble_Pop", std::move(samples), 0.8f);
}

audio::ClipPtr GameOverClip() {
    audio::synth::Track track(120);
    Instrument voice;
    voice.wave = Wave::Triangle;
    voice.envelope = {0.005, 0.2, 0.55, 0.25};
    voice.gain = 0.4f;
    voice.lowPassHz = 3000;
    Instrument chord;
    chord.wave = Wave::Triangle;
    chord.envelope = {0.01, 0.6, 0.4, 0.6};
    chord.gain = 0.12f;
    chord.lowPassHz = 1400;
    const int voiceIndex = track.AddInstrument(voice);
    const int chordIndex = track.AddInstrument(chord);

    // Four half-beat notes return beat 2, which is 1 s in at 120 beats a minute. The last note and
    // the chord both start from that value, so they stay together if the figure changes length.
    const double settle = PhraseAt(track, 0, voiceIndex, "E5/.5 C5/.5 A4/.5 E4/.5");
    PhraseAt(track, settle, voiceIndex, "A4/1.5");
    for (const char* tone : {"A3", "E4", "C4"}) track.At(settle, Midi(tone), 1.5, chordIndex);
    return Finish("se_GameOver", track.Render(false), 0.75f);
}

audio::ClipPtr ExplosionClip() {
    Instrument boom;
    boom.wave = Wave::Sine;
    boom.envelope = {0.002, 0.45, 0.0, 0.05};
    boom.gain = 0.9f;
    // Fourteen semitones down takes D2 to C1, spread over most of the boom's 0.45 s so that the
    // fall itself is heard.
    boom.sweepSemitones = -14;
    boom.sweepTime = 0.35;
    Instrument crack;
    crack.wave = Wave::Noise;
    crack.envelope = {0.001, 0.12, 0.0, 0.03};
    crack.gain = 0.5f;
    crack.lowPassHz = 3500;
    crack.noiseSeed = 17;
    Instrument rumble;
    rumble.wave = Wave::Noise;
    rumble.envelope = {0.004, 0.85, 0.0, 0.05};
    rumble.gain = 1.6f;
    rumble.lowPassHz = 500;
    rumble.noiseSeed = 29;

    std::vector<float> rumbling = RenderNote(rumble, 0, 0.86);
    // Only the rumble gets the second filter, so it must run before the mix; applied afterwards it
    // would also dull the crack, which keeps its content up to about 3500 Hz.
    LowPass(rumbling, 350);
    std::vector<float> samples = RenderNote(boom, audio::synth::Frequency(Midi("D2")), 0.45);
    audio::synth::MixInto(samples, RenderNote(crack, 0, 0.12), 0);
    audio::synth::MixInto(samples, rumbling, 0);
    return Finish("Sound_Explosion", std::move(samples), 0.8f);
}

audio::ClipPtr ButtonClickClip() {
    Instrument tick;
    tick.wave = Wave::Sine;
    tick.envelope = {0.001, 0.03, 0.0, 0.01};
    tick.gain = 0.6f;
    tick.sweepSemitones = -3;
    tick.sweepTime = 0.02;
    // Copies the envelope and the sweep, so both voices start, slide three semitones and stop as
    // one. The knock plays E5 under the tick's E6 and adds the woody part.
    Instrument knock = tick;
    knock.wave = Wave::Triangle;
    knock.gain = 0.3f;
    knock.lowPassHz = 3000;

    std::vector<float> samples = RenderNote(tick, audio::synth::Frequency(Midi("E6")), 0.03);
    audio::synth::MixInto(samples, RenderNote(knock, audio::synth::Frequency(Midi("E5")), 0.03), 0);
    return Finish("se_Button_Click", std::move(samples), 0.7f);
}

} // namespace mb::sound
