// A small synthesizer that renders the game's sounds from code, since no recorded sound ships
// with the game: oscillators, envelopes, pitch sweeps, a low-pass filter, note sequences and
// mixing, all mono at 44100 Hz. Rendering is deterministic (the noise is seeded), so the same
// code gives the same clip on every machine. Any thread; nothing here is shared.
#pragma once

#include "platform/audio/AudioClip.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace mb::audio::synth {

constexpr int kRate = AudioClip::kSampleRate;

enum class Wave {
    Sine,
    Triangle,
    Square,       // band-limited edges
    SoftSquare,   // a rounded square, mellower than Square
    Noise,        // white noise
};

/// Attack, decay and release in seconds; sustain as a level from 0 to 1.
struct Envelope {
    double attack = 0.005;
    double decay = 0.08;
    double sustain = 0.6;
    double release = 0.12;

    /// The level `t` seconds after the note began, for a note held `held` seconds.
    double Level(double t, double held) const;
};

struct Instrument {
    Wave wave = Wave::Sine;
    Envelope envelope;
    float gain = 0.5f;
    /// The pitch moves this many semitones (up when positive) over `sweepTime` seconds, then stays.
    double sweepSemitones = 0;
    double sweepTime = 0;
    /// Cut-off of a one-pole low-pass filter in Hz; 0 leaves the sound unfiltered.
    double lowPassHz = 0;
    uint32_t noiseSeed = 1;
};

/// The MIDI number of a note name such as "A4" (69), "C#5", "Eb3"; -1 when it is not a note.
int NoteNumber(std::string_view name);
/// The frequency in Hz of a MIDI note number (A4 = 440 Hz).
double Frequency(int midi);

/// One note, held `held` seconds and then released; the result includes the release tail.
std::vector<float> RenderNote(const Instrument& instrument, double frequency, double held, float velocity = 1.0f);

/// Adds `src` × `gain` into `dst` from frame `offset`. With `wrap`, what passes the end of
/// `dst` continues at its start (for loops); otherwise `dst` grows to hold it.
void MixInto(std::vector<float>& dst, const std::vector<float>& src, size_t offset, float gain = 1.0f,
             bool wrap = false);
/// Leaves samples below the knee alone and bends louder ones smoothly towards `ceiling`.
void SoftLimit(std::vector<float>& samples, float ceiling = 0.95f);
/// Scales so that the loudest sample is `peak` (silence stays silent).
void Normalize(std::vector<float>& samples, float peak);
float Peak(const std::vector<float>& samples);

/// A sequence of notes at a tempo, each with its own instrument.
class Track {
public:
    explicit Track(double bpm);

    /// Adds an instrument and returns its index for the notes.
    int AddInstrument(const Instrument& instrument);
    /// Appends a note after the previous one; an unknown name is logged and becomes a rest.
    Track& Note(std::string_view name, double beats, int instrument = 0, float velocity = 1.0f);
    Track& Note(int midi, double beats, int instrument = 0, float velocity = 1.0f);
    Track& Rest(double beats);
    /// Places a note at `beat` without moving the append point (chords, a bass line).
    Track& At(double beat, int midi, double beats, int instrument = 0, float velocity = 1.0f);

    /// The track's length in beats: the append point or the end of the latest note, whichever is later.
    double beats() const;
    double seconds() const { return beats() * 60.0 / bpm_; }
    /// Renders every note. With `loop`, the result is exactly the track's length and the
    /// release tails that pass its end sound again at its start, so the end joins the start.
    std::vector<float> Render(bool loop) const;

private:
    struct Event {
        double beat;
        int midi;
        double beats;
        int instrument;
        float velocity;
    };
    double bpm_;
    double cursor_ = 0;
    std::vector<Instrument> instruments_;
    std::vector<Event> events_;
};

/// Soft-limits the samples and makes a mono 16-bit clip of them.
ClipPtr MakeClip(std::string name, std::vector<float> samples);

} // namespace mb::audio::synth
