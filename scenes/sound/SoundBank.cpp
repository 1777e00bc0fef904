// The bank and its one-time build.
#include "scenes/sound/SoundBank.h"

#include "scenes/sound/Effects.h"
#include "scenes/sound/Music.h"

#include <array>
#include <future>
#include <memory>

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
    // The bank hands out the pieces at once and each waits only when first played: the title
    // theme renders first, and the game's pieces are not heard for a second or more.
    struct Piece {
        const char* name;
        audio::ClipPtr (*make)();
        std::promise<audio::ClipPtr> made;
    };
    auto pieces = std::make_shared<std::array<Piece, 3>>(std::array<Piece, 3>{
        Piece{kTitleMusicName, TitleMusicClip, {}},
        Piece{kInGameMusicName, InGameMusicClip, {}},
        Piece{kCrisisMusicName, CrisisMusicClip, {}},
    });
    std::array<audio::ClipPtr, 3> music;
    for (size_t i = 0; i < music.size(); ++i)
        music[i] = audio::AudioClip::Later((*pieces)[i].name, (*pieces)[i].made.get_future().share());
    SoundBank bank;
    bank.musicMade = std::async(std::launch::async, [pieces] {
        for (Piece& piece : *pieces) {
            try {
                piece.made.set_value(piece.make());
            } catch (...) {
                piece.made.set_exception(std::current_exception());
            }
        }
#ifdef __GLIBC__
        // The freed float buffers sit in the heap below the clips; give those pages back.
        malloc_trim(0);
#endif
    }).share();

    auto render = [](audio::ClipPtr (*make)()) { return std::async(std::launch::async, make); };
    auto crash = render(BubbleCrashClip);
    auto pop = render(BubblePopClip);
    auto gameOver = render(GameOverClip);
    auto explosion = render(ExplosionClip);
    auto click = render(ButtonClickClip);

    bank.TitleMusic = music[0];
    bank.InGameMusic = music[1];
    bank.CrisisMusic = music[2];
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
