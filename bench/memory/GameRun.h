// One game run inside this process, played as a player would: frames paced like the windowed
// loop (real time steps, at most the target frame rate), the start button pressed once it can
// be, pieces dropped with the pointer, the game ended and the retry pressed. The memory and
// start-up benchmarks share it; each run lives in a fresh child process.
#pragma once

#include "app/App.h"

#include <chrono>
#include <filesystem>
#include <string>

namespace bench {

using Clock = std::chrono::steady_clock;

/// Seconds since `since`.
double SecondsSince(Clock::time_point since);

/// The process's resident memory now and at its peak, in KiB (from /proc/self/status).
long ResidentKib();
long PeakResidentKib();
/// Resident KiB of the mapped files of the display stack (X11, xcb, GL, EGL, DRI, LLVM).
long DisplayLibrariesKib();

/// The machine: CPU model and core count, for the conditions printed with each figure.
std::string MachineLine();

class GameRun {
public:
    /// A run in its own temporary data folder, default settings, fixed seed. Paced, frames
    /// follow the clock as in a window; unpaced, each frame is 1/60 s of game time at once.
    GameRun(bool headless, int width, int height, bool paced = true);
    ~GameRun();

    /// False with a message when the game cannot start.
    bool Init(std::string& error);
    /// One frame (paced as the windowed loop paces it, when paced); returns its wall time in seconds.
    double Frame();
    /// Runs frames until `done` is true or `seconds` of wall time pass; false on the time-out.
    template <class Done> bool RunUntil(Done done, double seconds) {
        const auto start = Clock::now();
        while (!done()) {
            if (SecondsSince(start) > seconds) return false;
            Frame();
        }
        return true;
    }

    /// A fresh play screen waits for its start button, nothing covering it (no loading panel, no fade).
    bool StartPressable() const;
    /// The first frame has been drawn (presented in a window, drawn into the surface headless).
    bool drewFrame() const { return frames_ > 0; }
    void PressStart();
    /// Whether a held piece waits to be dropped.
    bool PieceHeld() const;
    /// Drags the held piece to `share` of the box's width (0 left, 1 right) and lets it go.
    void DropAt(float share);
    void EndGame();
    bool GameOverPanelShown() const;
    void PressRetry();

    App& app() { return *app_; }

private:
    std::filesystem::path folder_;
    std::unique_ptr<App> app_;
    Clock::time_point last_;
    bool paced_ = true;
    long frames_ = 0;
};

} // namespace bench
