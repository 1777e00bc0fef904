// Sequence timing: which phase and frame each kind of wait resumes in, and how sequences end
// with their component.
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mb;
using namespace mb::engine;

namespace {

std::vector<std::string> journal;

std::string Stamp(const std::string& what) { return what + "@" + std::to_string(Time::frameCount()); }

class Host : public Component {
public:
    Sequence EndOfFrameTwice() {
        journal.push_back(Stamp("begin"));
        co_await WaitForEndOfFrame{};
        journal.push_back(Stamp("eof1"));
        co_await WaitForEndOfFrame{};
        journal.push_back(Stamp("eof2"));
    }
    Sequence Seconds(double s) {
        co_await WaitForSeconds{s};
        journal.push_back(Stamp("seconds"));
    }
    Sequence Until(bool* flag) {
        co_await WaitUntil{[flag] { return *flag; }};
        journal.push_back(Stamp("until"));
    }
    Sequence Forever() {
        for (;;) {
            co_await WaitForNextFrame{};
            journal.push_back(Stamp("tick"));
        }
    }
    Sequence Parent() {
        co_await StartSequence("child", Seconds(0.05));
        journal.push_back(Stamp("parent"));
    }

protected:
    void Update() override { journal.push_back(Stamp("update")); }
};

class SequenceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        SceneManager::Register("A", [this](Scene& s) {
            object = s.CreateObject("host");
            host = object->AddComponent<Host>();
        });
        SceneManager::LoadScene("A", LoadMode::Single);
        Frame();   // frame 1: loaded and started
        journal.clear();
    }
    void Frame() { engine.RunFrame(1.0 / 60.0); }
    Engine engine;
    Object* object = nullptr;
    Host* host = nullptr;
};

TEST_F(SequenceFixture, FirstSegmentRunsInsideStartAndEndOfFrameIsSameFrame) {
    host->StartSequence("eof", host->EndOfFrameTwice());
    EXPECT_EQ(journal, (std::vector<std::string>{"begin@1"}));
    Frame();   // frame 2: the wait began outside a frame's end phase, so it resumes at frame 2's end
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"begin@1", "update@2", "eof1@2", "update@3", "eof2@3"}));
}

TEST_F(SequenceFixture, SecondsWaitUsesScaledGameTimeAndResumesAfterUpdates) {
    host->StartSequence("s", host->Seconds(0.1));   // game time now 1/60; due at 7/60
    for (int i = 0; i < 5; ++i) Frame();              // frames 2..6
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "seconds@6"), 0);
    Frame();                                          // frame 7: time 7/60
    EXPECT_EQ(journal.back(), "seconds@7");
    EXPECT_EQ(journal[journal.size() - 2], "update@7");

    journal.clear();
    host->StartSequence("s", host->Seconds(0.1));
    Time::SetTimeScale(0);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), std::string("seconds@") + std::to_string(Time::frameCount())), 0);
    Time::SetTimeScale(1);
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_EQ(journal.back().rfind("seconds@", 0), 0u);
}

TEST_F(SequenceFixture, UntilIsFirstTestedNextFrame) {
    bool flag = true;
    host->StartSequence("u", host->Until(&flag));
    EXPECT_TRUE(journal.empty());
    Frame();
    EXPECT_EQ(journal.back(), "until@2");
}

TEST_F(SequenceFixture, HidingEndsSequencesAndShowingDoesNotResume) {
    host->StartSequence("tick", host->Forever());
    Frame();
    EXPECT_EQ(journal.back(), "tick@2");
    object->SetActive(false);
    Frame();
    object->SetActive(true);
    journal.clear();
    Frame();
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"update@4", "update@5"}));
}

TEST_F(SequenceFixture, StopByNameAndParentAwaitsChild) {
    host->StartSequence("tick", host->Forever());
    host->StartSequence("parent", host->Parent());
    Frame();
    host->StopSequence("tick");
    journal.clear();
    for (int i = 0; i < 4; ++i) Frame();   // child due at 1/60 + 0.05 = 4/60 → frame 4
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "tick@3"), 0);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "parent@4"), journal.end());
}

TEST_F(SequenceFixture, SequencesEndWithTheirScene) {
    SceneManager::Register("B", [](Scene&) {});
    host->StartSequence("tick", host->Forever());
    SceneManager::LoadScene("B", LoadMode::Single);
    Frame();   // A is unloaded at the start of this frame
    Frame();
    EXPECT_TRUE(journal.empty());
}

TEST_F(SequenceFixture, HiddenComponentStartsNothing) {
    object->SetActive(false);
    const SequenceHandle h = host->StartSequence("eof", host->EndOfFrameTwice());
    EXPECT_TRUE(h.done());
    EXPECT_TRUE(journal.empty());
}

} // namespace
