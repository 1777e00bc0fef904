// Event files: lines appended compactly and read back, old lines kept, many threads writing at
// once, bad UTF-8 survived, and a folder that cannot be written reported once per failure run.
#include "TempFolder.h"

#include "platform/log/Log.h"
#include "platform/sdk/Attribution.h"
#include "platform/sdk/EventLog.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace mb::sdk {
namespace {

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int ErrorCount(const mb::log::Capture& capture) {
    int errors = 0;
    for (const auto& line : capture.Lines()) errors += line.level == mb::log::Level::Error;
    return errors;
}

class EventLogTest : public testing::Test {
protected:
    mb::testing_support::TempFolder folder_;
};

TEST_F(EventLogTest, AppendsCompactLinesAfterTheOldOnes) {
    const auto file = folder_.Write("events.jsonl", "{\"old\":1}\n");
    {
        EventLog log(file);
        EXPECT_TRUE(log.Append({{"event", "a"}, {"n", 1}}));
        EXPECT_TRUE(log.Append({{"event", "b"}, {"list", {1, 2}}}));
        // On disk before the log is closed.
        EXPECT_EQ(ReadAll(file), "{\"old\":1}\n{\"event\":\"a\",\"n\":1}\n{\"event\":\"b\",\"list\":[1,2]}\n");
    }
    EventLog again(file);
    EXPECT_TRUE(again.Append({{"event", "c"}}));
    const auto lines = EventLog::ReadLines(file);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], nlohmann::json({{"old", 1}}));
    EXPECT_EQ(lines[3]["event"], "c");
}

TEST_F(EventLogTest, ReadLinesSkipsWhatIsNotJson) {
    const auto file = folder_.Write("events.jsonl", "{\"a\":1}\r\n\nnot json\n{\"b\":2}");
    mb::log::Capture capture;
    const auto lines = EventLog::ReadLines(file);
    EXPECT_EQ(lines, (std::vector<nlohmann::json>{{{"a", 1}}, {{"b", 2}}}));
    EXPECT_EQ(capture.Lines().size(), 1u);
    EXPECT_TRUE(EventLog::ReadLines(folder_.Path() / "absent.jsonl").empty());
}

TEST_F(EventLogTest, BadUtf8IsReplacedNotThrown) {
    EventLog log(folder_.Path() / "events.jsonl");
    EXPECT_TRUE(log.Append({{"nick", std::string("ab\xFF\xFE")}}));
    const auto lines = EventLog::ReadLines(log.File());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["nick"], "ab\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST_F(EventLogTest, ThreadsWriteWholeLines) {
    EventLog log(folder_.Path() / "events.jsonl");
    constexpr int kThreads = 4;
    constexpr int kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&log, t] {
            for (int i = 0; i < kEach; ++i) log.Append({{"thread", t}, {"i", i}, {"pad", std::string(100, 'x')}});
        });
    }
    for (auto& thread : threads) thread.join();
    const auto lines = EventLog::ReadLines(log.File());
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kEach));
    std::vector<int> next(kThreads, 0);
    for (const auto& line : lines) {
        const int t = line["thread"];
        EXPECT_EQ(line["i"], next[t]++); // each thread's lines keep their order
    }
}

TEST_F(EventLogTest, UnwritableFolderLogsOnceAndRecovers) {
    // A file where the folder should be: fails for root too.
    folder_.Write("blocker", "x");
    const auto file = folder_.Path() / "blocker" / "events.jsonl";
    EventLog log(file);
    mb::log::Capture capture;
    EXPECT_FALSE(log.Append({{"event", "lost1"}}));
    EXPECT_FALSE(log.Append({{"event", "lost2"}}));
    EXPECT_EQ(ErrorCount(capture), 1);

    std::filesystem::remove(folder_.Path() / "blocker");
    std::filesystem::create_directory(folder_.Path() / "blocker");
    EXPECT_TRUE(log.Append({{"event", "kept"}}));
    EXPECT_EQ(EventLog::ReadLines(file), (std::vector<nlohmann::json>{{{"event", "kept"}}}));

    // A new run of failures is reported again.
    std::filesystem::remove_all(folder_.Path() / "blocker");
    EventLog gone(file);
    EXPECT_FALSE(gone.Append({{"event", "lost3"}}));
    EXPECT_EQ(ErrorCount(capture), 2);
}

TEST_F(EventLogTest, FullDiskFailsTheWriteAndSaysSo) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    EventLog log("/dev/full");
    mb::log::Capture capture;
    EXPECT_FALSE(log.Append({{"event", "x"}}));
    EXPECT_EQ(ErrorCount(capture), 1);
}

TEST_F(EventLogTest, TornLineDoesNotSwallowTheNext) {
    // A file-size limit makes the kernel write only part of the line, as a full disk would.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    EventLog log(folder_.Path() / "events.jsonl");
    rlimit small = old;
    small.rlim_cur = 40;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    mb::log::Capture capture;
    const bool torn = log.Append({{"pad", std::string(100, 'x')}});
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(torn);
    EXPECT_EQ(ErrorCount(capture), 1);
    EXPECT_EQ(std::filesystem::file_size(log.File()), 40u);
    EXPECT_TRUE(log.Append({{"event", "after"}}));
    EXPECT_EQ(EventLog::ReadLines(log.File()), (std::vector<nlohmann::json>{{{"event", "after"}}}));
}

TEST_F(EventLogTest, AttributionWritesServiceEventAndValues) {
    Attribution appsFlyer("AppsFlyer", folder_.Path());
    Attribution airbridge("Airbridge", folder_.Path());
    EXPECT_TRUE(appsFlyer.SendEvent("GameOver", {{"score", "1234"}, {"skin", std::nullopt}}));
    EXPECT_TRUE(airbridge.SendEvent("CheckIn", {}));
    // A file per service.
    EXPECT_EQ(EventLog::ReadLines(folder_.Path() / "appsflyer_events.jsonl"),
              (std::vector<nlohmann::json>{nlohmann::json::parse(
                  R"({"service":"AppsFlyer","event":"GameOver","values":{"score":"1234","skin":null}})")}));
    EXPECT_EQ(EventLog::ReadLines(folder_.Path() / "airbridge_events.jsonl"),
              (std::vector<nlohmann::json>{nlohmann::json::parse(R"({"service":"Airbridge","event":"CheckIn","values":{}})")}));
    EXPECT_EQ(Attribution::FileNameFor("Some Service"), "some_service_events.jsonl");
}

TEST_F(EventLogTest, TypedAttributesKeepTheirTypesOnTheLine) {
    Attribution airbridge("Airbridge", folder_.Path());
    EXPECT_TRUE(airbridge.SendEventWithAttributes(
        "airbridge.achieveLevel", {{"score", std::int64_t{12500}},
                                   {"noads", std::int64_t{1}},
                                   {"big", std::int64_t{1} << 40},
                                   {"negative", std::int64_t{-3}},
                                   {"item_type", std::string("bomb")},
                                   {"digits", std::string("1")},
                                   {"none", Attribution::Value{}}}));
    const auto lines = EventLog::ReadLines(folder_.Path() / "airbridge_events.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    const nlohmann::json& values = lines[0]["values"];
    struct Case {
        const char* key;
        nlohmann::json::value_t type;
        nlohmann::json value;
    };
    using T = nlohmann::json::value_t;
    const Case cases[] = {
        {"score", T::number_integer, 12500},   {"noads", T::number_integer, 1},
        {"big", T::number_integer, 1LL << 40}, {"negative", T::number_integer, -3},
        {"item_type", T::string, "bomb"},      {"digits", T::string, "1"},
        {"none", T::null, nullptr},
    };
    ASSERT_EQ(values.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(values.contains(c.key));
        // Read back from the file, a non-negative integer parses as unsigned: both are integers.
        const T type = values[c.key].type() == T::number_unsigned ? T::number_integer : values[c.key].type();
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(values[c.key], c.value);
    }
    EXPECT_EQ(lines[0]["service"], "Airbridge");
    EXPECT_EQ(lines[0]["event"], "airbridge.achieveLevel");
}

} // namespace
} // namespace mb::sdk
