// Phrase parsing for the music pieces.
#include "scenes/sound/Score.h"

#include "platform/log/Log.h"

#include <charconv>
#include <string>

namespace mb::sound {

int Midi(std::string_view name) {
    const int midi = audio::synth::NoteNumber(name);
    // Reports but does not stop: the -1 still goes back, and a caller that places notes has to
    // test for it, as PhraseAt does.
    if (midi < 0) log::Error("Unknown note name in a music phrase: " + std::string(name));
    return midi;
}

double PhraseAt(audio::synth::Track& track, double beat, int instrument, std::string_view phrase,
                const Voicing& voicing) {
    size_t at = 0;
    while (at < phrase.size()) {
        while (at < phrase.size() && phrase[at] == ' ') ++at;
        if (at >= phrase.size()) break;
        // The last word has no space after it, so find gives npos and the minimum turns that into
        // the end of the phrase.
        const size_t end = std::min(phrase.find(' ', at), phrase.size());
        const std::string_view word = phrase.substr(at, end - at);
        // Moved on before the word is checked, so the continue below cannot read the same word for
        // ever.
        at = end;

        const size_t slash = word.find('/');
        double beats = 0;
        if (slash != std::string_view::npos) {
            // from_chars for double wants a leading digit: ".5" is read as "0.5".
            const std::string_view text = word.substr(slash + 1);
            std::string length = text.starts_with('.') ? "0" : "";
            length.append(text);
            const auto result = std::from_chars(length.data(), length.data() + length.size(), beats);
            // The whole text must be a number: "1x" parses as 1 but leaves the x, so it counts as
            // malformed.
            if (result.ec != std::errc() || result.ptr != length.data() + length.size()) beats = 0;
        }
        // Also catches a word without a slash and a zero or negative length. The beat stays put,
        // so later notes move earlier.
        if (beats <= 0) {
            log::Error("Bad word in a music phrase: " + std::string(word));
            continue;
        }
        const std::string_view note = word.substr(0, slash);
        if (note != "r") {
            const int midi = Midi(note);
            if (midi >= 0)
                track.At(beat, midi + voicing.transpose, beats * voicing.gate, instrument, voicing.velocity);
        }
        // Advances by the full written length, whatever the gate, and also for rests and unknown
        // notes, which keeps the rest of the phrase in time.
        beat += beats;
    }
    return beat;
}

} // namespace mb::sound
