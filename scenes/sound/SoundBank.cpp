// The bank and its one-time build.
#include "scenes/sound/SoundBank.h"

#include "scenes/sound/Effects.h"
#include "scenes/sound/Music.h"

#include <future>

namespace mb::sound {

std::vector<audio::ClipPtr> SoundBank::Music() const {
    return {TitleMusic, InGameMusic, CrisisMusic};
}

std::vector<audio::ClipPtr> SoundBank::Effects() const {
    return {BubbleCrash, BubblePop, GameOver, Explosion, ButtonClick};
}

SoundBank BuildSoundBank() {
    // The clips share nothing, so each renders on a thread of its own and the bank is ready
    // in the time of the longest piece.
    auto render = [](audio::ClipPtr (*make)()) { return std::async(std::launch::async, make); };
    auto title = render(TitleMusicClip);
    auto inGame = render(InGameMusicClip);
    auto crisis = render(CrisisMusicClip);
    auto crash = render(BubbleCrashClip);
    auto pop = render(BubblePopClip);
    auto gameOver = render(GameOverClip);
    auto explosion = render(ExplosionClip);
    auto click = render(ButtonClickClip);

    SoundBank bank;
    bank.TitleMusic = title.get();
    bank.InGameMusic = inGame.get();
    bank.CrisisMusic = crisis.get();
    bank.BubbleCrash = crash.get();
    bank.BubblePop = pop.get();
    bank.GameOver = gameOver.get();
    bank.Explosion = explosion.get();
    bank.ButtonClick = click.get();
    return bank;
}

const SoundBank& Sounds() {
    static const SoundBank bank = BuildSoundBank();
    return bank;
}

} // namespace mb::sound
