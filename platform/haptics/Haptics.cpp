// The pattern player and the game-controller rumble. A pattern is a list of pulses; each
// pulse is sent to the controller as one timed rumble, and Update moves on to the next when
// its time is up, so a long pattern needs no thread of its own.
#include "platform/haptics/Haptics.h"

#include "platform/log/Log.h"

#include <SDL.h>

#include <string>

namespace mb::haptics {

namespace {

struct Player {
    BackendKind kind = BackendKind::Recording;
    bool sdlStarted = false;
    SDL_GameController* controller = nullptr;
    Recorder recorder;
    std::optional<Preset> preset;
    size_t pulse = 0;
    double left = 0;   // seconds of the current pulse still to run
};

Player& State() {
    static Player player;
    return player;
}

void CloseController(Player& p) {
    if (p.controller) SDL_GameControllerClose(p.controller);
    p.controller = nullptr;
}

// The open controller, or the first connected one that can rumble.
SDL_GameController* Controller(Player& p) {
    if (p.kind != BackendKind::Controller) return nullptr;
    if (p.controller && SDL_GameControllerGetAttached(p.controller)) return p.controller;
    CloseController(p);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* c = SDL_GameControllerOpen(i);
        if (!c) continue;
        if (SDL_GameControllerHasRumble(c)) {
            p.controller = c;
            log::Info(std::string("Haptics on ") + (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "a game controller"));
            return c;
        }
        SDL_GameControllerClose(c);
    }
    return nullptr;
}

void Send(Player& p, const Pulse& pulse) {
    p.recorder.RecordPulse(pulse);
    if (SDL_GameController* c = Controller(p)) {
        // A little longer than the pulse, so that the next pulse takes over without a gap.
        const auto ms = static_cast<Uint32>(pulse.seconds * 1000.0) + 20;
        SDL_GameControllerRumble(c, pulse.low, pulse.high, ms);
    }
}

void Silence(Player& p) {
    if (p.controller && SDL_GameControllerGetAttached(p.controller)) SDL_GameControllerRumble(p.controller, 0, 0, 0);
}

void StartPulse(Player& p) {
    const std::vector<Pulse>& pattern = Pattern(*p.preset);
    if (p.pulse >= pattern.size()) {
        p.preset.reset();
        Silence(p);
        return;
    }
    p.left = pattern[p.pulse].seconds;
    Send(p, pattern[p.pulse]);
}

} // namespace

const std::vector<Pulse>& Pattern(Preset preset) {
    // A soft, short tap for a merge; three heavy beats, the last the longest, for a lost game.
    static const std::vector<Pulse> soft = {{0x2000, 0x5000, 0.04}};
    static const std::vector<Pulse> failure = {
        {0xC000, 0x8000, 0.15}, {0, 0, 0.08}, {0xC000, 0x8000, 0.15}, {0, 0, 0.08}, {0xFFFF, 0xC000, 0.40}};
    return preset == Preset::SoftImpact ? soft : failure;
}

std::vector<Preset> Recorder::TakePlayed() {
    std::vector<Preset> played;
    std::vector<Event> kept;
    for (const Event& e : events_) {
        if (e.kind == Event::Kind::Play) played.push_back(e.preset);
        else kept.push_back(e);
    }
    events_ = std::move(kept);
    return played;
}

std::vector<Recorder::Event> Recorder::TakeEvents() {
    std::vector<Event> taken;
    taken.swap(events_);
    return taken;
}

void Recorder::RecordPlay(Preset preset) {
    events_.push_back({Event::Kind::Play, preset});
}

void Recorder::RecordStop() {
    events_.push_back({Event::Kind::Stop, Preset::SoftImpact});
}

BackendKind Haptics::Start(BackendKind kind) {
    Shutdown();
    Player& p = State();
    if (kind == BackendKind::Controller) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
            p.sdlStarted = true;
            p.kind = BackendKind::Controller;
        } else {
            log::Warning(std::string("No game controller support (") + SDL_GetError() + "); haptics are recorded only");
        }
    }
    return p.kind;
}

void Haptics::Shutdown() {
    Player& p = State();
    Silence(p);
    CloseController(p);
    if (p.sdlStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    p = Player{};
}

void Haptics::Play(Preset preset) {
    Player& p = State();
    p.recorder.RecordPlay(preset);
    p.preset = preset;
    p.pulse = 0;
    StartPulse(p);
}

void Haptics::Stop() {
    Player& p = State();
    p.recorder.RecordStop();
    if (!p.preset) return;
    p.preset.reset();
    Silence(p);
}

std::optional<Preset> Haptics::running() {
    return State().preset;
}

void Haptics::Update(double seconds) {
    Player& p = State();
    if (!p.preset) return;
    p.left -= seconds;
    // Several short pulses may end within one long frame; keep the pattern's order all the same.
    while (p.preset && p.left <= 0) {
        const double over = -p.left;
        ++p.pulse;
        StartPulse(p);
        if (p.preset) p.left -= over;
    }
}

Recorder& Haptics::recorder() {
    return State().recorder;
}

} // namespace mb::haptics
