// The one-shot effects. They start at once, end in silence and stay soft at the top end,
// since the crash and the merge play many times a minute.
#pragma once

#include "platform/audio/AudioClip.h"

namespace mb::sound {

/// Two pieces touching: a short, low, rounded bump (about 0.12 s).
audio::ClipPtr BubbleCrashClip();
/// A merge: a bright rising pop with a sparkle on top (about 0.2 s).
audio::ClipPtr BubblePopClip();
/// The end of a game: a falling A minor figure that settles on a soft chord (about 2 s).
audio::ClipPtr GameOverClip();
/// The bomb item: a round boom with a crackle and a rumble that dies away (about 1 s).
audio::ClipPtr ExplosionClip();
/// A press on a panel button: a tiny wooden tick (about 0.05 s).
audio::ClipPtr ButtonClickClip();

} // namespace mb::sound
