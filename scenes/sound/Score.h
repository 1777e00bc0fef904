// Small writing aids for the music: phrases written as text ("C5/1 E5/.5 r/.5") and chords
// named by their notes, so each piece reads like a lead sheet.
#pragma once

#include "platform/audio/Synth.h"

#include <array>
#include <string_view>

namespace mb::sound {

/// A chord of one bar: the bass root and three tones for the accompaniment.
struct Chord {
    std::string_view bass;
    std::array<std::string_view, 3> tones;
};

/// The MIDI number of a note name; an unknown name is logged as an error and gives -1 (a rest).
int Midi(std::string_view name);

/// How a phrase is played.
struct Voicing {
    float velocity = 1.0f;
    int transpose = 0;   // semitones
    double gate = 1.0;   // the share of each note's length that it is held before its release
};

/// Places a phrase of "note/beats" words ("r" rests) from `beat` on and returns the beat after
/// it. A malformed word is logged as an error and skipped.
double PhraseAt(audio::synth::Track& track, double beat, int instrument, std::string_view phrase,
                const Voicing& voicing = {});

} // namespace mb::sound
