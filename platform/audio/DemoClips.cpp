// The demonstration clips, rendered once each time they are asked for.
#include "platform/audio/DemoClips.h"

#include "platform/audio/Synth.h"

namespace mb::audio {

// Builds two demonstration clips from synthesizer instruments: one sequences notes on a Track and
// renders them as a loop, the other mixes two single notes by hand and scales the result. Both end
// in synth::MakeClip, and each call renders a new clip.
ClipPtr DemoMelody() {
    synth::Track track(120);
    synth::Instrument lead;
    lead.wave = synth::Wave::Triangle;
    lead.envelope = {0.01, 0.15, 0.5, 0.2};
    lead.gain = 0.36f;
    lead.lowPassHz = 3500;
    synth::Instrument bass;
    bass.wave = synth::Wave::Sine;
    bass.envelope = {0.02, 0.3, 0.7, 0.3};
    bass.gain = 0.28f;
    const int leadIndex = track.AddInstrument(lead);
    const int bassIndex = track.AddInstrument(bass);

    // The lead's lengths add up to 8 beats and the bass below also ends at beat 8 (6 + 2), so both
    // parts fill the same loop: 8 beats at 120 a minute are 4 s.
    track.Note("C5", 0.5, leadIndex).Note("E5", 0.5, leadIndex).Note("G5", 1, leadIndex)
        .Note("E5", 0.5, leadIndex).Note("G5", 0.5, leadIndex).Note("A5", 1, leadIndex)
        .Note("G5", 0.5, leadIndex).Note("F5", 0.5, leadIndex).Note("E5", 0.5, leadIndex)
        .Note("D5", 0.5, leadIndex).Note("C5", 2, leadIndex, 0.9f);
    track.At(0, synth::NoteNumber("C3"), 4, bassIndex)
        .At(4, synth::NoteNumber("G2"), 2, bassIndex)
        .At(6, synth::NoteNumber("C3"), 2, bassIndex);
    return synth::MakeClip("demo_melody", track.Render(true));
}

ClipPtr DemoPop() {
    synth::Instrument body;
    body.wave = synth::Wave::Sine;
    body.envelope = {0.002, 0.08, 0.0, 0.02};
    body.gain = 0.8f;
    // Twelve semitones double the pitch, so the 420 Hz body glides up to 840 Hz within 0.06 s.
    body.sweepSemitones = 12;
    body.sweepTime = 0.06;
    synth::Instrument click;
    click.wave = synth::Wave::Noise;
    click.envelope = {0.001, 0.015, 0.0, 0.005};
    click.gain = 0.3f;
    click.lowPassHz = 3000;
    click.noiseSeed = 7;

    std::vector<float> samples = synth::RenderNote(body, 420, 0.1);
    synth::MixInto(samples, synth::RenderNote(click, 0, 0.02), 0);
    synth::Normalize(samples, 0.8f);
    return synth::MakeClip("demo_pop", std::move(samples));
}

} // namespace mb::audio
