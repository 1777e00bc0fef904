// The main-thread dispatcher's order and waiting, and the generated names' alphabet.
#include "tests/account/AccountFixture.h"

#include "Script/CustomIdGenerator.h"
#include "Script/MainThreadDispatcher.h"
#include "platform/device/Device.h"
#include "platform/device/SecureRandom.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <thread>

using namespace mb::engine;

namespace {

class Dispatcher : public ::testing::Test {
protected:
    void SetUp() override { mb::log::SetStderr(false); }
    void TearDown() override { mb::log::SetStderr(true); }
    void WithDispatcher() {
        SceneManager::Register("D", [](Scene& s) { s.CreateObject("MainThreadDispatcher")->AddComponent<MainThreadDispatcher>(); });
        SceneManager::LoadScene("D", LoadMode::Single);
    }
    void Frame() { engine.RunFrame(1.0 / 60.0); }
    Engine engine;
};

TEST_F(Dispatcher, ActionsFromManyThreadsRunInOneFrameInTheirOrder) {
    WithDispatcher();
    Frame();
    std::vector<int> ran;
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    std::mutex order;
    std::vector<int> appended;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                std::lock_guard<std::mutex> hold(order);   // the order of appending, as the test sees it
                const int id = next++;
                appended.push_back(id);
                MainThreadDispatcher::Execute([&ran, id] { ran.push_back(id); });
            }
        });
    }
    for (auto& t : threads) t.join();
    Frame();
    EXPECT_EQ(ran, appended);
    EXPECT_EQ(MainThreadDispatcher::Pending(), 0u);
}

TEST_F(Dispatcher, AnActionAppendedByAnActionRunsInTheSameFrameAndUnsetOnesAreSkipped) {
    WithDispatcher();
    Frame();
    std::vector<std::string> ran;
    MainThreadDispatcher::Execute([&ran] {
        ran.push_back("first");
        MainThreadDispatcher::Execute([&ran] { ran.push_back("appended"); });
    });
    MainThreadDispatcher::Execute(nullptr);
    MainThreadDispatcher::Execute([&ran] { ran.push_back("second"); });
    Frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "appended"}));
}

TEST_F(Dispatcher, ActionsWaitUntilADispatcherExistsAndAFailureLeavesTheRestForTheNextFrame) {
    std::vector<std::string> ran;
    MainThreadDispatcher::Execute([&ran] { ran.push_back("early"); });
    Frame();
    Frame();
    EXPECT_TRUE(ran.empty()) << "no dispatcher in any scene";
    WithDispatcher();
    MainThreadDispatcher::Execute([] { throw std::runtime_error("broken"); });
    MainThreadDispatcher::Execute([&ran] { ran.push_back("after"); });
    Frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"early"}));
    Frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"early", "after"}));
}

TEST(CustomIdGenerator, DrawsEachCharacterFromTheAlphabetWithTheSecureSource) {
    const std::string id = CustomIdGenerator::GenerateUniqueId(10);
    EXPECT_TRUE(IsGenerated(id, "", 10)) << id;
    EXPECT_EQ(CustomIdGenerator::GenerateUniqueId(0), "");
    EXPECT_EQ(CustomIdGenerator::GenerateUniqueId(-3), "");
    // Every letter turns up, and with a fixed source the names repeat.
    std::set<char> seen;
    for (int i = 0; i < 200; ++i)
        for (char c : CustomIdGenerator::GenerateUniqueId(10)) seen.insert(c);
    EXPECT_EQ(seen.size(), 32u);
    mb::device::Device::Current().SetRandom(std::make_unique<mb::device::SeededRandom>(5));
    const std::string a = CustomIdGenerator::GenerateUniqueId(33);
    mb::device::Device::Current().SetRandom(std::make_unique<mb::device::SeededRandom>(5));
    EXPECT_EQ(CustomIdGenerator::GenerateUniqueId(33), a);
    EXPECT_EQ(a.size(), 33u);
    mb::device::Device::Current().ResetToDefaults();
}

} // namespace
