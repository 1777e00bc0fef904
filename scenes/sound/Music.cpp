// The music, written bar by bar: a chord chart drives the bass, the accompaniment and the
// drums, and the melody is a phrase per bar. Every piece renders as a loop, so the notes that
// ring past the last bar sound again over the first and the join is seamless.
#include "scenes/sound/Music.h"

#include "platform/audio/Synth.h"
#include "scenes/sound/Score.h"

#include <cmath>
#include <functional>
#include <future>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mb::sound {

namespace {

using audio::synth::Instrument;
using audio::synth::Track;
using audio::synth::Wave;

constexpr double kBeatsPerBar = 4;
// Music sits well under the effects, which play over it.
constexpr float kMusicPeak = 0.5f;

// A soft kick: a low sine that drops an octave and a half within a few milliseconds.
Instrument Kick(float gain) {
    Instrument kick;
    kick.wave = Wave::Sine;
    kick.envelope = {0.002, 0.14, 0.0, 0.03};
    kick.gain = gain;
    kick.sweepSemitones = -18;
    kick.sweepTime = 0.06;
    return kick;
}

// A shaker: a short tick of filtered noise.
Instrument Shaker(float gain, uint32_t seed) {
    Instrument shaker;
    shaker.wave = Wave::Noise;
    shaker.envelope = {0.001, 0.035, 0.0, 0.02};
    shaker.gain = gain;
    shaker.lowPassHz = 6000;
    shaker.noiseSeed = seed;
    return shaker;
}

// Writes one bar of accompaniment for a chord into a track that starts at the bar.
using BarWriter = std::function<void(Track&, const Chord&)>;

// Renders the melody track as a loop and lays the accompaniment of every bar over it. A chord's
// bar sounds the same each time it comes round, so each chord is rendered once and copied; its
// tail rings into the next bar, and past the last bar into the first. The melody and the
// chords render side by side; the mix runs in a fixed order, so the sum is the same every time.
audio::ClipPtr Finish(std::string name, const Track& melody, std::span<const Chord> chart, const BarWriter& writeBar,
                      double bpm) {
    auto melodyPart = std::async(std::launch::async, [&melody] { return melody.Render(true); });
    std::map<std::string, size_t> partOfChord;
    std::vector<std::future<std::vector<float>>> chordParts;
    std::vector<size_t> partOfBar;
    for (const Chord& chord : chart) {
        std::string key(chord.bass);
        for (std::string_view tone : chord.tones) key.append(" ").append(tone);
        auto [found, isNew] = partOfChord.emplace(key, chordParts.size());
        if (isNew) {
            chordParts.push_back(std::async(std::launch::async, [&writeBar, &chord, bpm] {
                Track track(bpm);
                writeBar(track, chord);
                return track.Render(false);
            }));
        }
        partOfBar.push_back(found->second);
    }

    std::vector<float> samples = melodyPart.get();
    std::vector<std::vector<float>> rendered;
    for (auto& part : chordParts) rendered.push_back(part.get());
    const double framesPerBar = kBeatsPerBar * 60.0 / bpm * audio::synth::kRate;
    for (size_t bar = 0; bar < partOfBar.size(); ++bar) {
        const auto offset = static_cast<size_t>(std::llround(static_cast<double>(bar) * framesPerBar));
        audio::synth::MixInto(samples, rendered[partOfBar[bar]], offset, 1.0f, true);
    }
    audio::synth::Normalize(samples, kMusicPeak);
    return audio::synth::MakeClip(std::move(name), std::move(samples));
}

// Places one phrase per bar.
void Melody(Track& track, int instrument, std::span<const std::string_view> bars, const Voicing& voicing = {}) {
    for (size_t bar = 0; bar < bars.size(); ++bar)
        PhraseAt(track, static_cast<double>(bar) * kBeatsPerBar, instrument, bars[bar], voicing);
}

} // namespace

audio::ClipPtr TitleMusicClip() {
    constexpr double kBpm = 96;
    Track track(kBpm);
    Instrument bell;
    bell.wave = Wave::Sine;
    bell.envelope = {0.003, 0.5, 0.2, 0.45};
    bell.gain = 0.34f;
    Instrument bellShimmer = bell;   // the octave partial that makes the sine ring like a bell
    bellShimmer.envelope = {0.002, 0.18, 0.0, 0.1};
    bellShimmer.gain = 0.09f;
    const int bellIndex = track.AddInstrument(bell);
    const int shimmerIndex = track.AddInstrument(bellShimmer);

    const BarWriter writeBar = [](Track& bar, const Chord& chord) {
        Instrument pad;
        pad.wave = Wave::Triangle;
        pad.envelope = {0.35, 0.6, 0.75, 0.4};
        pad.gain = 0.07f;
        pad.lowPassHz = 1300;
        Instrument harp;
        harp.wave = Wave::Triangle;
        harp.envelope = {0.004, 0.3, 0.0, 0.15};
        harp.gain = 0.09f;
        harp.lowPassHz = 2500;
        Instrument bass;
        bass.wave = Wave::Sine;
        bass.envelope = {0.01, 0.4, 0.6, 0.2};
        bass.gain = 0.3f;
        const int padIndex = bar.AddInstrument(pad);
        const int harpIndex = bar.AddInstrument(harp);
        const int bassIndex = bar.AddInstrument(bass);

        const int root = Midi(chord.bass);
        bar.At(0, root, 2, bassIndex).At(2, root + 7, 2, bassIndex, 0.8f);
        for (std::string_view tone : chord.tones) bar.At(0, Midi(tone), kBeatsPerBar, padIndex);
        // A rising then falling harp figure in eighths, the second half an octave up.
        static constexpr int kFigure[] = {0, 1, 2, 1, 0, 1, 2, 1};
        for (int step = 0; step < 8; ++step) {
            const int tone = Midi(chord.tones[static_cast<size_t>(kFigure[step])]) + (step >= 4 ? 12 : 0);
            bar.At(step * 0.5, tone, 0.5, harpIndex, step % 2 == 0 ? 1.0f : 0.75f);
        }
    };
    const Chord chart[] = {
        {"F2", {"A3", "C4", "F4"}},  {"D3", {"A3", "D4", "F4"}}, {"Bb2", {"Bb3", "D4", "F4"}},
        {"C3", {"G3", "C4", "E4"}},  {"F2", {"A3", "C4", "F4"}}, {"A2", {"A3", "C4", "E4"}},
        {"Bb2", {"Bb3", "D4", "F4"}}, {"C3", {"G3", "C4", "E4"}},
    };

    static constexpr std::string_view kTheme[] = {
        "C5/.5 F5/.5 A5/1 G5/.5 F5/.5 C6/1",
        "A5/1.5 F5/.5 D5/2",
        "D5/.5 F5/.5 Bb5/1 A5/.5 G5/.5 F5/1",
        "E5/1 G5/1 C6/2",
        "A5/.5 C6/.5 F6/1 E6/.5 C6/.5 A5/1",
        "C6/1.5 A5/.5 E5/2",
        "F5/.5 G5/.5 Bb5/.5 D6/.5 C6/1 Bb5/1",
        "G5/1 E5/1 C5/1 r/1",
    };
    // A bell has died away long before a long note ends, so its notes are let go early; that
    // also keeps the render short.
    Melody(track, bellIndex, kTheme, {.gate = 0.6});
    Melody(track, shimmerIndex, kTheme, {.transpose = 12, .gate = 0.2});
    track.Rest(std::size(chart) * kBeatsPerBar);
    return Finish(kTitleMusicName, track, chart, writeBar, kBpm);
}

audio::ClipPtr InGameMusicClip() {
    constexpr double kBpm = 120;
    Track track(kBpm);
    Instrument lead;
    lead.wave = Wave::Triangle;
    lead.envelope = {0.008, 0.12, 0.55, 0.12};
    lead.gain = 0.3f;
    lead.lowPassHz = 4000;
    const int leadIndex = track.AddInstrument(lead);

    const BarWriter writeBar = [](Track& bar, const Chord& chord) {
        Instrument stab;
        stab.wave = Wave::Square;
        stab.envelope = {0.004, 0.1, 0.2, 0.06};
        stab.gain = 0.05f;
        stab.lowPassHz = 1600;
        Instrument bass;
        bass.wave = Wave::Triangle;
        bass.envelope = {0.005, 0.25, 0.5, 0.06};
        bass.gain = 0.34f;
        bass.lowPassHz = 900;
        const int stabIndex = bar.AddInstrument(stab);
        const int bassIndex = bar.AddInstrument(bass);
        const int kickIndex = bar.AddInstrument(Kick(0.3f));
        const int shakerIndex = bar.AddInstrument(Shaker(0.05f, 11));

        const int root = Midi(chord.bass);
        // A bouncing bass: root, a pickup, the fifth, the octave.
        bar.At(0, root, 0.9, bassIndex)
            .At(1.5, root, 0.4, bassIndex, 0.7f)
            .At(2, root + 7, 0.9, bassIndex, 0.85f)
            .At(3, root + 12, 0.9, bassIndex, 0.8f);
        // Off-beat chord stabs keep it light.
        for (int beat = 0; beat < 4; ++beat)
            for (std::string_view tone : chord.tones) bar.At(beat + 0.5, Midi(tone), 0.4, stabIndex);
        bar.At(0, Midi("C2"), 0.25, kickIndex).At(2, Midi("C2"), 0.25, kickIndex, 0.8f);
        for (int eighth = 0; eighth < 8; ++eighth)
            bar.At(eighth * 0.5, Midi("C6"), 0.1, shakerIndex, eighth % 2 == 1 ? 1.0f : 0.5f);
    };
    const Chord c{"C3", {"C4", "E4", "G4"}};
    const Chord am{"A2", {"C4", "E4", "A4"}};
    const Chord f{"F2", {"C4", "F4", "A4"}};
    const Chord g{"G2", {"B3", "D4", "G4"}};
    const Chord em{"E2", {"B3", "E4", "G4"}};
    const Chord dm{"D3", {"D4", "F4", "A4"}};
    const Chord chart[] = {c, am, f, g, c, em, f, g, f, g, em, am, dm, g, c, g};

    static constexpr std::string_view kTune[] = {
        "E5/.5 G5/.5 C6/1 B5/.5 G5/.5 E5/1",
        "A5/1.5 G5/.5 E5/1 C5/1",
        "F5/.5 A5/.5 C6/.5 A5/.5 G5/1 F5/1",
        "D5/1 G5/1 B4/1 r/1",
        "E5/.5 D5/.5 E5/.5 G5/.5 C6/1.5 r/.5",
        "B5/.5 A5/.5 G5/1 E5/1.5 r/.5",
        "A5/1 C6/.5 A5/.5 F5/1 A5/1",
        "G5/2 D5/1 r/1",
        "C5/.5 F5/.5 A5/1 G5/.5 F5/.5 E5/1",
        "D5/.5 G5/.5 B5/1 A5/.5 G5/.5 D5/1",
        "E5/.5 G5/.5 B5/1 C6/.5 B5/.5 G5/1",
        "A5/1.5 E5/.5 C5/1 E5/1",
        "F5/.5 E5/.5 D5/.5 F5/.5 A5/1 F5/1",
        "G5/.5 A5/.5 B5/.5 D6/.5 B5/1 G5/1",
        "E5/.5 G5/.5 C6/.5 E6/.5 D6/1 C6/1",
        "B5/1 G5/.5 D5/.5 F5/1 r/1",
    };
    Melody(track, leadIndex, kTune, {.velocity = 0.9f, .gate = 0.9});
    track.Rest(std::size(chart) * kBeatsPerBar);
    return Finish(kInGameMusicName, track, chart, writeBar, kBpm);
}

audio::ClipPtr CrisisMusicClip() {
    constexpr double kBpm = 150;
    Track track(kBpm);
    Instrument lead;
    lead.wave = Wave::Square;
    lead.envelope = {0.005, 0.08, 0.5, 0.06};
    lead.gain = 0.16f;
    lead.lowPassHz = 2800;
    const int leadIndex = track.AddInstrument(lead);

    const BarWriter writeBar = [](Track& bar, const Chord& chord) {
        Instrument arp;
        arp.wave = Wave::Square;
        arp.envelope = {0.003, 0.07, 0.1, 0.04};
        arp.gain = 0.045f;
        arp.lowPassHz = 1800;
        Instrument bass;
        bass.wave = Wave::Square;
        bass.envelope = {0.003, 0.1, 0.45, 0.04};
        bass.gain = 0.2f;
        bass.lowPassHz = 500;
        Instrument pad;
        pad.wave = Wave::Triangle;
        pad.envelope = {0.2, 0.4, 0.7, 0.4};
        pad.gain = 0.05f;
        pad.lowPassHz = 1200;
        const int arpIndex = bar.AddInstrument(arp);
        const int bassIndex = bar.AddInstrument(bass);
        const int padIndex = bar.AddInstrument(pad);
        const int kickIndex = bar.AddInstrument(Kick(0.32f));
        const int shakerIndex = bar.AddInstrument(Shaker(0.055f, 23));

        const int root = Midi(chord.bass);
        // The pulse: the root in eighths, jumping the octave on the off-beats.
        for (int eighth = 0; eighth < 8; ++eighth)
            bar.At(eighth * 0.5, root + (eighth % 2 == 1 ? 12 : 0), 0.4, bassIndex, eighth % 2 == 0 ? 1.0f : 0.7f);
        static constexpr int kFigure[] = {0, 1, 2, 1};
        for (int sixteenth = 0; sixteenth < 16; ++sixteenth) {
            const int tone = Midi(chord.tones[static_cast<size_t>(kFigure[sixteenth % 4])]);
            bar.At(sixteenth * 0.25, tone, 0.2, arpIndex, sixteenth % 4 == 0 ? 1.0f : 0.7f);
        }
        for (std::string_view tone : chord.tones) bar.At(0, Midi(tone) - 12, kBeatsPerBar, padIndex);
        for (int beat = 0; beat < 4; ++beat) {
            bar.At(beat, Midi("C2"), 0.25, kickIndex, beat % 2 == 0 ? 1.0f : 0.75f);
            bar.At(beat + 0.5, Midi("C6"), 0.1, shakerIndex);
        }
    };
    const Chord am{"A2", {"C4", "E4", "A4"}};
    const Chord f{"F2", {"C4", "F4", "A4"}};
    const Chord g{"G2", {"B3", "D4", "G4"}};
    const Chord e{"E2", {"B3", "E4", "G#4"}};
    const Chord dm{"D3", {"D4", "F4", "A4"}};
    const Chord chart[] = {am, f, g, e, am, f, g, e, am, dm, f, e, am, f, dm, e};

    static constexpr std::string_view kTune[] = {
        "A5/.5 r/.5 A5/.5 C6/.5 B5/1 E5/1",
        "F5/.5 r/.5 F5/.5 A5/.5 G5/1 C5/1",
        "D5/.5 G5/.5 B5/.5 D6/.5 C6/1 B5/1",
        "G#5/1.5 E5/.5 B4/1 r/1",
        "E5/.5 A5/.5 C6/.5 E6/.5 D6/1 C6/1",
        "C6/.5 A5/.5 F5/.5 A5/.5 C6/1 A5/1",
        "B5/.5 G5/.5 D5/.5 G5/.5 B5/1 D6/1",
        "B5/1 G#5/1 E5/1 r/1",
        "A4/.5 C5/.5 E5/.5 A5/.5 G5/.5 E5/.5 C5/1",
        "D5/.5 F5/.5 A5/.5 D6/.5 C6/.5 A5/.5 F5/1",
        "F5/.5 A5/.5 C6/1 B5/.5 A5/.5 G5/1",
        "G#5/.5 A5/.5 B5/1 E5/2",
        "C6/1 B5/.5 A5/.5 E5/1 A5/1",
        "A5/1 G5/.5 F5/.5 C5/1 F5/1",
        "F5/.5 E5/.5 D5/.5 F5/.5 A5/1 D6/1",
        "B5/1 G#5/.5 E5/.5 B4/1 E5/1",
    };
    Melody(track, leadIndex, kTune, {.gate = 0.85});
    track.Rest(std::size(chart) * kBeatsPerBar);
    return Finish(kCrisisMusicName, track, chart, writeBar, kBpm);
}

} // namespace mb::sound
