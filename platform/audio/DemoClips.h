// Two small clips made with the synthesizer: a short looping melody and a pop. They show how
// the game's own sounds are built and serve as fixtures for the audio checks; the game's real
// music and effects are designed elsewhere.
#pragma once

#include "platform/audio/AudioClip.h"

namespace mb::audio {

/// A gentle two-bar melody with a bass line, 4 s at 120 beats a minute, made to loop.
ClipPtr DemoMelody();
/// A short rising pop, about 0.12 s.
ClipPtr DemoPop();

} // namespace mb::audio
