// A whole game run headless in this process, driven through the headless driver's commands,
// on a fresh data folder.
#pragma once

#include "app/App.h"
#include "app/HeadlessDriver.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

class DriverFixture : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("mb-scenario-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        mb::log::SetStderr(false);
    }
    void TearDown() override {
        Stop();
        mb::log::SetStderr(true);
        std::filesystem::remove_all(folder);
    }
    /// Starts a run with these extra command-line options.
    void Start(std::vector<std::string> args = {}) {
        std::vector<std::string> all = {"--headless", "--data-dir", folder.string(), "--seed", "7"};
        all.insert(all.end(), args.begin(), args.end());
        Options options;
        std::string error;
        ASSERT_TRUE(ParseOptions(all, options, error)) << error;
        app = std::make_unique<App>(options);
        ASSERT_TRUE(app->Init(error)) << error;
        driver = std::make_unique<HeadlessDriver>(*app);
    }
    void Stop() {
        driver.reset();
        app.reset();
    }
    nlohmann::json Send(const nlohmann::json& command) {
        nlohmann::json answer = driver->Handle(command.dump());
        EXPECT_TRUE(answer.value("ok", false)) << command.dump() << " -> " << answer.dump();
        return answer;
    }
    nlohmann::json Frames(int n) { return Send({{"op", "frames"}, {"n", n}}); }
    nlohmann::json State() { return Send({{"op", "state"}}); }
    /// Sets `value` at the node `path` ("a/b/c") of `tree`, making maps on the way.
    static void SetAt(nlohmann::json& tree, const std::string& path, nlohmann::json value) {
        nlohmann::json* node = &tree;
        std::stringstream keys(path);
        for (std::string key; std::getline(keys, key, '/');) {
            if (!node->is_object()) *node = nlohmann::json::object();
            node = &(*node)[key];
        }
        *node = std::move(value);
    }
    static bool Has(const nlohmann::json& list, const std::string& value) {
        for (auto& v : list)
            if (v == value) return true;
        return false;
    }

    std::filesystem::path folder;
    std::unique_ptr<App> app;
    std::unique_ptr<HeadlessDriver> driver;
};
