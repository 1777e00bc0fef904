// The bank and its one-time build.
#include "scenes/sound/SoundBank.h"

#include "scenes/sound/Effects.h"
#include "scenes/sound/Music.h"

#include <future>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace mb::sound {

std::vector<audio::ClipPtr> SoundBank::Music() const {
    return {TitleMusic, InGameMusic, CrisisMusic};
}

std::vector<audio::ClipPtr> SoundBank::Effects() const {
    return {BubbleCrash, BubblePop, GameOver, Explosion, ButtonClick};
}

SoundBank BuildSoundBank() {
    // The effects are small and render side by side. A piece of music holds several MiB of
    // float samples until it becomes 16-bit, so the pieces render one after another on a
    // single thread: only one float buffer is ever alive, which keeps the start-up peak down.
    auto render = [](audio::ClipPtr (*make)()) { return std::async(std::launch::async, make); };
    auto music = std::async(std::launch::async, [] {
        std::vector<audio::ClipPtr> pieces;
        for (audio::ClipPtr (*make)() : {TitleMusicClip, InGameMusicClip, CrisisMusicClip}) pieces.push_back(make());
#ifdef __GLIBC__
        // The freed float buffers sit in the heap below the clips; give those pages back.
        malloc_trim(0);
#endif
        return pieces;
    });
    auto crash = render(BubbleCrashClip);
    auto pop = render(BubblePopClip);
    auto gameOver = render(GameOverClip);
    auto explosion = render(ExplosionClip);
    auto click = render(ButtonClickClip);

    SoundBank bank;
    const std::vector<audio::ClipPtr> pieces = music.get();
    bank.TitleMusic = pieces[0];
    bank.InGameMusic = pieces[1];
    bank.CrisisMusic = pieces[2];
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
