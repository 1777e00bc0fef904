// Every clip the game plays, rendered once from code on first use. The scene builders hand
// these handles to the fields that carry clips (the title music, the skin controller's two
// in-game pieces, the play controller's effects, the bomb item's explosion).
#pragma once

#include "platform/audio/AudioClip.h"

#include <future>
#include <vector>

namespace mb::sound {

struct SoundBank {
    audio::ClipPtr TitleMusic;    // clip_TitleMusic: loops on the title scene
    audio::ClipPtr InGameMusic;   // bgm_Pahse_1_Default: the day music, both skins
    audio::ClipPtr CrisisMusic;   // bgm_Pahse_2_Default: the sunset phase, both skins
    audio::ClipPtr BubbleCrash;   // se_Bubble_Crash: two pieces touching
    audio::ClipPtr BubblePop;     // se_Bubble_Pop: a merge
    audio::ClipPtr GameOver;      // se_GameOver
    audio::ClipPtr Explosion;     // Sound_Explosion: the bomb item
    audio::ClipPtr ButtonClick;   // se_Button_Click: a press on a panel button
    /// Ready once all three pieces of music are made (they are handed out before); the last
    /// copy of the bank to go waits for it.
    std::shared_future<void> musicMade;

    /// The looping pieces, in a fixed order.
    std::vector<audio::ClipPtr> Music() const;
    /// The one-shot effects, in a fixed order.
    std::vector<audio::ClipPtr> Effects() const;
};

/// Renders a fresh bank; the same samples on every call. Any thread; the effects take tens of ms,
/// the music renders on after it returns.
SoundBank BuildSoundBank();
/// The game's bank, built on the first call and kept for the whole run. Safe from any thread.
const SoundBank& Sounds();

} // namespace mb::sound
