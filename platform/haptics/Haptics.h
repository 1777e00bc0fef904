// Haptics: play one named preset pattern at a time, or stop the running one. On the desktop
// the pattern rumbles the first connected game controller that can rumble; headless runs and
// tests record the presets instead. Every backend also records, so the headless driver and
// tests can always read what was played. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace mb::haptics {

enum class Preset { SoftImpact, Failure };

enum class BackendKind { Controller, Recording };

/// One motor command of a pattern: strengths from 0 to 0xFFFF for `seconds`.
struct Pulse {
    uint16_t low = 0;    // the large, slow motor
    uint16_t high = 0;   // the small, fast motor
    double seconds = 0;
};

/// The pulses of a preset, in order.
const std::vector<Pulse>& Pattern(Preset preset);

/// What was asked for and what was sent, readable by tests and the headless driver.
class Recorder {
public:
    struct Event {
        enum class Kind { Play, Stop };
        Kind kind = Kind::Play;
        Preset preset = Preset::SoftImpact;   // Play
    };

    /// The presets played since the last call, in order; they are then forgotten.
    std::vector<Preset> TakePlayed();
    /// Every Play and Stop not yet taken, in order.
    std::vector<Event> TakeEvents();
    /// Every pulse started, in order (what a controller would have felt).
    const std::vector<Pulse>& pulses() const { return pulses_; }
    void ClearPulses() { pulses_.clear(); }

    void RecordPlay(Preset preset);
    void RecordStop();
    void RecordPulse(const Pulse& pulse) { pulses_.push_back(pulse); }

private:
    std::vector<Event> events_;
    std::vector<Pulse> pulses_;
};

class Haptics {
public:
    /// Chooses the backend once, at start; returns the kind running. With Controller the first
    /// controller that can rumble is used, looked for again at each Play until one is found.
    static BackendKind Start(BackendKind kind);
    static void Shutdown();

    /// Cuts off the running pattern and starts the preset.
    static void Play(Preset preset);
    /// Ends the running pattern at once.
    static void Stop();
    /// The running preset, if a pattern still plays.
    static std::optional<Preset> running();
    /// Once per frame with the real seconds that passed; moves the pattern to its next pulse.
    static void Update(double seconds);
    static Recorder& recorder();
};

} // namespace mb::haptics
