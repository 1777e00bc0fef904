// Oscillators, envelopes and the note sequencer.
#include "platform/audio/Synth.h"

#include "platform/log/Log.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>

namespace mb::audio::synth {

namespace {

// Turns notes into float samples and samples into clips. A Track collects events in beats, and
// Render converts them to frames and adds each note into one buffer through ForEachNoteSample,
// which RenderNote also uses for a single note. For each frame the oscillator's value passes the
// low-pass filter, then is scaled by envelope, gain and velocity. Sums may go beyond full scale on
// the way; MakeClip bends the peaks down before the clip is made.
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The band-limiting correction at a step of a naive square wave (polynomial BLEP).
double PolyBlep(double phase, double dt) {
    // `phase` runs from 0 to 1 and `dt` is its advance per sample, so only the samples next to the
    // step are changed. At phase 0 the result is -1, which pulls the square's +1 to 0, halfway up
    // the step. With dt 0 neither branch is taken, so nothing divides by zero.
    if (phase < dt) {
        const double t = phase / dt;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - dt) {
        const double t = (phase - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// A xorshift generator: a state of 0 would stay 0 for good, so the caller replaces a zero seed
// with 1. The same seed gives the same noise on each render.
struct NoiseSource {
    uint32_t state;
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

double Oscillator(Wave wave, double phase, double dt, NoiseSource& noise) {
    switch (wave) {
    case Wave::Sine:
        return std::sin(kTwoPi * phase);
    case Wave::Triangle:
        // Rises from -1 at phase 0 through 0 at 0.25 to 1 at 0.5, then falls back the same way.
        return 1.0 - 4.0 * std::abs(phase - 0.5);
    case Wave::Square: {
        double v = phase < 0.5 ? 1.0 : -1.0;
        // The wave steps up at phase 0 and down at 0.5, so the second correction is shifted by
        // half a cycle and subtracted.
        v += PolyBlep(phase, dt);
        v -= PolyBlep(std::fmod(phase + 0.5, 1.0), dt);
        return v;
    }
    case Wave::SoftSquare:
        return std::tanh(3.0 * std::sin(kTwoPi * phase)) / std::tanh(3.0);
    case Wave::Noise:
        return noise.Next();
    }
    return 0.0;
}

} // namespace

// Release starts from the level reached when the note is let go, not from the sustain level, so a
// short note does not jump. With attack 0.1, decay 0.1, sustain 0.5 and held 0.15, that level is
// 0.75; with release 0.2 it is down to 0.375 at t = 0.25. An attack or decay of 0 skips its branch
// and its division.
double Envelope::Level(double t, double held) const {
    auto holding = [this](double at) {
        if (at < 0) return 0.0;
        if (at < attack) return at / attack;
        const double d = at - attack;
        if (d < decay) return 1.0 - (1.0 - sustain) * (d / decay);
        return sustain;
    };
    if (t < held) return holding(t);
    const double from = holding(held);
    if (release <= 0) return 0.0;
    return std::max(0.0, from * (1.0 - (t - held) / release));
}

// Takes a letter in either case, an optional # or b, and an octave of one digit with an optional
// minus; anything else gives -1. "C5" is (5 + 1) * 12 + 0 = 72 and "Bb3" is 48 + 11 - 1 = 58.
// Results outside 0 to 127 are refused too.
int NoteNumber(std::string_view name) {
    static constexpr int kOffsets[] = {9, 11, 0, 2, 4, 5, 7};   // A B C D E F G
    if (name.empty()) return -1;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (letter < 'A' || letter > 'G') return -1;
    int semitone = kOffsets[letter - 'A'];
    size_t i = 1;
    if (i < name.size() && (name[i] == '#' || name[i] == 'b')) {
        semitone += name[i] == '#' ? 1 : -1;
        ++i;
    }
    if (i >= name.size()) return -1;
    bool negative = false;
    if (name[i] == '-') {
        negative = true;
        ++i;
    }
    if (i + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[i]))) return -1;
    const int octave = (name[i] - '0') * (negative ? -1 : 1);
    const int midi = (octave + 1) * 12 + semitone;
    return (midi >= 0 && midi <= 127) ? midi : -1;
}

// Equal temperament around note 69 at 440 Hz: twelve notes up, 81, is 880 Hz.
double Frequency(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

namespace {

// Renders one note sample by sample into `emit(frame, sample)`, so a track mixes its notes
// straight into its own buffer instead of holding each note's samples on the side.
template <class Emit>
void ForEachNoteSample(const Instrument& instrument, double frequency, double held, float velocity, Emit emit) {
    const double total = std::max(0.0, held) + std::max(0.0, instrument.envelope.release);
    const auto frames = static_cast<size_t>(std::ceil(total * kRate));
    NoiseSource noise{instrument.noiseSeed ? instrument.noiseSeed : 1};
    // The share of the gap to the new sample that the filter closes each frame. Without a cutoff
    // it is 1, so the samples pass unchanged.
    const double filterCoefficient =
        instrument.lowPassHz > 0 ? 1.0 - std::exp(-kTwoPi * instrument.lowPassHz / kRate) : 1.0;
    double phase = 0;
    double filtered = 0;
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double f = frequency;
        if (instrument.sweepSemitones != 0) {
            const double progress = instrument.sweepTime > 0 ? std::min(1.0, t / instrument.sweepTime) : 1.0;
            f *= std::pow(2.0, instrument.sweepSemitones * progress / 12.0);
        }
        // At most half a cycle per sample, the highest pitch the rate can carry. It also keeps the
        // phase below 1.5, so subtracting 1 once is enough to wrap it.
        const double dt = std::clamp(f / kRate, 0.0, 0.5);
        double v = Oscillator(instrument.wave, phase, dt, noise);
        filtered += filterCoefficient * (v - filtered);
        v = filtered;
        emit(i, static_cast<float>(v * instrument.envelope.Level(t, held) * instrument.gain * velocity));
        // Adding up the phase, instead of computing it from t, keeps the wave continuous while the
        // pitch sweeps.
        phase += dt;
        if (phase >= 1.0) phase -= 1.0;
    }
}

// Must give the same count as ForEachNoteSample: RenderNote and Render size their buffers by it
// and then write without a bounds check.
size_t NoteFrames(const Instrument& instrument, double held) {
    return static_cast<size_t>(std::ceil((std::max(0.0, held) + std::max(0.0, instrument.envelope.release)) * kRate));
}

} // namespace

std::vector<float> RenderNote(const Instrument& instrument, double frequency, double held, float velocity) {
    std::vector<float> out(NoteFrames(instrument, held));
    ForEachNoteSample(instrument, frequency, held, velocity, [&out](size_t i, float v) { out[i] = v; });
    return out;
}

// Without wrap the target grows to fit. With wrap it keeps its length and the rest goes on at the
// front: 5 samples at offset 8 of 10 land on 8, 9, 0, 1 and 2.
void MixInto(std::vector<float>& dst, const std::vector<float>& src, size_t offset, float gain, bool wrap) {
    if (wrap && dst.empty()) return;
    if (!wrap && offset + src.size() > dst.size()) dst.resize(offset + src.size());
    for (size_t i = 0; i < src.size(); ++i) {
        const size_t at = wrap ? (offset + i) % dst.size() : offset + i;
        dst[at] += src[i] * gain;
    }
}

// Samples up to 80% of the ceiling stay as they are. With a ceiling of 1, a sample of 1.0 becomes
// 0.8 + 0.2 * tanh(1), about 0.95.
void SoftLimit(std::vector<float>& samples, float ceiling) {
    const float knee = ceiling * 0.8f;
    const float room = ceiling - knee;
    for (float& s : samples) {
        const float a = std::abs(s);
        if (a <= knee) continue;
        // Matches the straight line at the knee in value and slope, and never passes the ceiling.
        const float bent = knee + room * std::tanh((a - knee) / room);
        s = std::copysign(bent, s);
    }
}

void Normalize(std::vector<float>& samples, float peak) {
    const float current = Peak(samples);
    // Silence has no peak to scale by and is left as it is.
    if (current <= 0) return;
    const float scale = peak / current;
    for (float& s : samples) s *= scale;
}

float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    return peak;
}

Track::Track(double bpm) : bpm_(bpm > 0 ? bpm : 120.0) {}

int Track::AddInstrument(const Instrument& instrument) {
    instruments_.push_back(instrument);
    return static_cast<int>(instruments_.size()) - 1;
}

Track& Track::Note(std::string_view name, double beats, int instrument, float velocity) {
    const int midi = NoteNumber(name);
    if (midi < 0) {
        log::Error("Unknown note name " + std::string(name));
        // An unknown name still takes up its beats, so the notes after it keep their place.
        return Rest(beats);
    }
    return Note(midi, beats, instrument, velocity);
}

Track& Track::Note(int midi, double beats, int instrument, float velocity) {
    At(cursor_, midi, beats, instrument, velocity);
    cursor_ += std::max(0.0, beats);
    return *this;
}

Track& Track::Rest(double beats) {
    cursor_ += std::max(0.0, beats);
    return *this;
}

// Places a note without moving the cursor, which lets parts overlap. Notes with a bad number,
// instrument or length are dropped here, so Render can index instruments_ without checking.
Track& Track::At(double beat, int midi, double beats, int instrument, float velocity) {
    if (midi >= 0 && instrument >= 0 && instrument < static_cast<int>(instruments_.size()) && beats > 0)
        events_.push_back({std::max(0.0, beat), midi, beats, instrument, velocity});
    return *this;
}

double Track::beats() const {
    double end = cursor_;
    for (const Event& e : events_) end = std::max(end, e.beat + e.beats);
    return end;
}

// A loop keeps exactly the length of beats(), and release tails past the end are added at the
// start, where they ring on into the next round. Otherwise the buffer grows so that the tails fade
// out in full. At 120 beats a minute, 8 beats make 4 s.
std::vector<float> Track::Render(bool loop) const {
    const double secondsPerBeat = 60.0 / bpm_;
    std::vector<float> out(static_cast<size_t>(std::llround(beats() * secondsPerBeat * kRate)));
    for (const Event& e : events_) {
        // The same sums as mixing each rendered note in, without holding the note on its own.
        const Instrument& instrument = instruments_[static_cast<size_t>(e.instrument)];
        const double held = e.beats * secondsPerBeat;
        const auto offset = static_cast<size_t>(std::llround(e.beat * secondsPerBeat * kRate));
        if (loop && out.empty()) continue;
        if (!loop && offset + NoteFrames(instrument, held) > out.size()) out.resize(offset + NoteFrames(instrument, held));
        const size_t size = out.size();
        ForEachNoteSample(instrument, Frequency(e.midi), held, e.velocity, [&](size_t i, float v) {
            out[loop ? (offset + i) % size : offset + i] += v;
        });
    }
    return out;
}

ClipPtr MakeClip(std::string name, std::vector<float> samples) {
    SoftLimit(samples);
    return AudioClip::FromFloat(std::move(name), samples, 1);   // the floats go when this returns
}

} // namespace mb::audio::synth
