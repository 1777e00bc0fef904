// Haptic presets: recorded in order, their pulses sent in order as frames pass, and a new
// preset or a stop cutting off the running one.
#include "platform/haptics/Haptics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

namespace mb::haptics {

// Names the backend in test output.
void PrintTo(BackendKind kind, std::ostream* out) {
    *out << (kind == BackendKind::Recording ? "Recording" : "Controller");
}

namespace {

using Kind = Recorder::Event::Kind;

// Runs each test once per backend, always reading results from the shared Recorder. Play sends a
// preset's first pulse at once, and Update moves time forward and sends the later ones as they
// fall due. The recorder keeps events, such as plays and stops, apart from pulses, so each can be
// emptied alone.
class HapticsTest : public testing::TestWithParam<BackendKind> {
protected:
    void SetUp() override {
        // Set before Start, so that SDL finds it if the backend brings up its joystick code.
        setenv("SDL_JOYSTICK_DISABLE_UDEV", "1", 1);
        Haptics::Start(GetParam());
        // The recorder is reached through static calls, so anything left from before this test is
        // emptied first.
        Haptics::recorder().TakeEvents();
        Haptics::recorder().ClearPulses();
    }
    void TearDown() override { Haptics::Shutdown(); }
};

TEST_P(HapticsTest, PresetsAreRecordedInOrder) {
    Haptics::Play(Preset::SoftImpact);
    Haptics::Play(Preset::Failure);
    Haptics::Stop();
    Haptics::Play(Preset::SoftImpact);
    // Taking the plays removes only them from the event list; the stop between them stays for
    // TakeEvents.
    EXPECT_EQ(Haptics::recorder().TakePlayed(),
              (std::vector<Preset>{Preset::SoftImpact, Preset::Failure, Preset::SoftImpact}));
    const auto events = Haptics::recorder().TakeEvents();
    ASSERT_EQ(events.size(), 1u) << "the stop stays after the plays are taken";
    EXPECT_EQ(events[0].kind, Kind::Stop);
    EXPECT_TRUE(Haptics::recorder().TakePlayed().empty());
}

TEST_P(HapticsTest, FailurePatternRunsPulseByPulseAndEnds) {
    const std::vector<Pulse>& pattern = Pattern(Preset::Failure);
    ASSERT_GT(pattern.size(), 1u);
    Haptics::Play(Preset::Failure);
    // The first pulse goes out inside Play, before any Update.
    EXPECT_EQ(Haptics::recorder().pulses().size(), 1u);
    double total = 0;
    // The extra 0.1 s below adds about six frames, enough for rounding in the summed frame times
    // not to leave the pattern running.
    for (const Pulse& p : pattern) total += p.seconds;
    // Frames of 1/60 s: every pulse is sent once, in order, however short it is.
    for (double t = 0; t < total + 0.1; t += 1.0 / 60) Haptics::Update(1.0 / 60);
    const auto& sent = Haptics::recorder().pulses();
    ASSERT_EQ(sent.size(), pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        EXPECT_EQ(sent[i].low, pattern[i].low) << i;
        EXPECT_EQ(sent[i].high, pattern[i].high) << i;
    }
    EXPECT_FALSE(Haptics::running().has_value());
}

TEST_P(HapticsTest, OneLongFrameStillSendsEveryPulse) {
    Haptics::Play(Preset::Failure);
    // Ten seconds pass the whole pattern in one step, and pulses skipped over must still be sent.
    Haptics::Update(10.0);
    EXPECT_EQ(Haptics::recorder().pulses().size(), Pattern(Preset::Failure).size());
    EXPECT_FALSE(Haptics::running().has_value());
}

TEST_P(HapticsTest, NewPresetOrStopCutsTheRunningPattern) {
    Haptics::Play(Preset::Failure);
    // Short enough to stay within the first failure pulse. The two pulses counted below are that
    // one and the single pulse of SoftImpact, so longer patterns or a shorter first pulse would
    // change the count.
    Haptics::Update(0.05);
    Haptics::Play(Preset::SoftImpact);
    EXPECT_EQ(Haptics::running(), Preset::SoftImpact);
    Haptics::Update(5.0);
    ASSERT_EQ(Haptics::recorder().pulses().size(), 2u) << "nothing more of the failure pattern";
    EXPECT_EQ(Haptics::recorder().pulses()[1].low, Pattern(Preset::SoftImpact)[0].low);

    Haptics::recorder().ClearPulses();
    Haptics::Play(Preset::Failure);
    Haptics::Stop();
    EXPECT_FALSE(Haptics::running().has_value());
    Haptics::Update(5.0);
    // Only the pulse sent by Play itself remains; the stop discards the rest, however much time
    // follows.
    EXPECT_EQ(Haptics::recorder().pulses().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Backends, HapticsTest, testing::Values(BackendKind::Recording, BackendKind::Controller),
                         [](const testing::TestParamInfo<BackendKind>& param) {
                             // Becomes the end of each test's name, so it must be unique and made
                             // of letters, digits or underscores.
                             return param.param == BackendKind::Recording ? "Recording" : "Controller";
                         });

} // namespace
} // namespace mb::haptics
