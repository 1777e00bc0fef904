// The three looping pieces: the title theme, the cheerful day music of a game and the tense
// music of its sunset phase. Each is a whole number of bars long and joins its own start.
#pragma once

#include "platform/audio/AudioClip.h"

namespace mb::sound {

/// The pieces' clip names, known before they are rendered.
inline constexpr const char* kTitleMusicName = "clip_TitleMusic";
inline constexpr const char* kInGameMusicName = "bgm_Pahse_1_Default";
inline constexpr const char* kCrisisMusicName = "bgm_Pahse_2_Default";

/// The title theme: F major, calm, 8 bars at 96 beats a minute (20 s).
audio::ClipPtr TitleMusicClip();
/// The day music of a game: C major, light, 16 bars at 120 beats a minute (32 s).
audio::ClipPtr InGameMusicClip();
/// The sunset music: A minor, the day music's relative key, driving, 16 bars at 150 beats a minute (25.6 s).
audio::ClipPtr CrisisMusicClip();

} // namespace mb::sound
