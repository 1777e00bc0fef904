// The saved record: read or create at start-up, atomic saves, damaged files kept aside, and the
// JSON form. Each case boots a small master scene (root, skin manager, attribution manager) on
// a fresh data folder and a fixed device language.
#include "Script/CS_GameInstance.h"
#include "Script/CS_SkinController.h"
#include "Script/Ploddex/CS_AppsFlyerControeller.h"
#include "Script/SaveFile.h"
#include "platform/data/GuardedFile.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/sdk/EventLog.h"
#include "tests/data/PlainUser.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace mb;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

class SavedRecord : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("mb-save-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        device::Device::Current().SetDataFolder(folder);
        SetDeviceLanguage("de_DE");
        log::SetStderr(false);
    }
    void TearDown() override {
        engine.reset();
        device::Device::Current().ResetToDefaults();
        log::SetStderr(true);
        fs::remove_all(folder);
    }
    void SetDeviceLanguage(const std::string& locale) {
        device::Device::Current().SetLanguage(std::make_unique<device::FixedLanguage>(device::ParseLocale(locale)));
    }
    // Loads a master scene with the three managers the start-up touches and runs `frames`.
    void Boot(int frames = 3) {
        engine = std::make_unique<engine::Engine>();
        engine::SceneManager::Register("Master", [](engine::Scene& s) {
            s.CreateObject("CS_GameInstance")->AddComponent<CS_GameInstance>();
            s.CreateObject("CS_SkinController")->AddComponent<CS_SkinController>();
            s.CreateObject("CS_AppsFlyerControeller")->AddComponent<CS_AppsFlyerControeller>();
        });
        engine::SceneManager::LoadScene("Master", engine::LoadMode::Single);
        for (int i = 0; i < frames; ++i) engine->RunFrame(1.0 / 60.0);
    }
    CS_GameInstance& Root() { return *CS_GameInstance::GameInstance; }
    fs::path SaveFile() const { return folder / "UserData_Common.json"; }
    void WriteSave(const std::string& text) { std::ofstream(SaveFile(), std::ios::binary) << text; }
    json ReadSave() const { return json::parse(std::ifstream(SaveFile())); }
    int AttributionEvents(const std::string& name) const {
        int n = 0;
        for (auto& line : sdk::EventLog::ReadLines(folder / "appsflyer_events.jsonl"))
            if (line.value("event", "") == name) ++n;
        return n;
    }

    fs::path folder;
    std::unique_ptr<engine::Engine> engine;
    log::Capture capture;
};

TEST_F(SavedRecord, FirstStartWritesDefaultsThenTheSkinStepWritesAgain) {
    Boot(1);   // frame 1: the root is created and starts; its read-or-create runs at that frame's end
    EXPECT_TRUE(capture.Contains(" Save does not exit. Create new save file "));
    EXPECT_EQ(capture.Count("Data saved on " + SaveFile().string()), 1);
    EXPECT_EQ(AttributionEvents("af_app_opened"), 1);
    EXPECT_TRUE(capture.Contains("Log : af_app_opened"));

    engine->RunFrame(1.0 / 60.0);   // frame 2: the skin step saves again
    EXPECT_EQ(capture.Count("Data saved on " + SaveFile().string()), 2);

    const json saved = ReadSave();
    EXPECT_EQ(saved["LocaleCode"], "de");
    EXPECT_EQ(saved["SoundOn"], true);
    EXPECT_EQ(saved["MusicOn"], true);
    EXPECT_EQ(saved["VibrationOn"], true);
    EXPECT_EQ(saved["SkinName"], "");
    EXPECT_EQ(saved["PlayCount"], 0);
    EXPECT_EQ(saved["b_Agreement"], false);
    EXPECT_EQ(Root().LocaleCode, "de");
}

TEST_F(SavedRecord, StoredCodeIsKeptAndAnEmptyOrForeignOneIsDetected) {
    struct Case {
        std::string stored;
        std::string expected;
    };
    for (const Case& c : {Case{"jp", "jp"}, Case{"", "de"}, Case{"xx", "de"}}) {
        SCOPED_TRACE("stored code '" + c.stored + "'");
        log::Capture capture;
        WriteSave(json{{"LocaleCode", c.stored}, {"PlayCount", 7}, {"SoundOn", false}}.dump());
        Boot(1);
        EXPECT_TRUE(capture.Contains("save file loaded"));
        EXPECT_TRUE(capture.Contains("Saved Language Code = " + c.stored));
        EXPECT_EQ(Root().LocaleCode, c.expected);
        EXPECT_EQ(Root().save_Common.LocaleCode, c.expected);
        EXPECT_EQ(Root().save_Common.PlayCount, 7);
        EXPECT_FALSE(Root().save_Common.SoundOn);
        // Loading writes nothing; the skin step one frame later does.
        EXPECT_EQ(capture.Count("Data saved on " + SaveFile().string()), 0);
        engine->RunFrame(1.0 / 60.0);
        EXPECT_EQ(ReadSave()["LocaleCode"], c.expected);
        EXPECT_EQ(AttributionEvents("af_app_opened"), 0);
        engine.reset();
        fs::remove(SaveFile());
    }
}

TEST_F(SavedRecord, DamagedFileIsKeptAsideAndTreatedAsMissing) {
    for (const std::string damage : {"{\"PlayCount\": 3", "[1,2,3]", "{\"PlayCount\": \"three\"}", "{\"PlayCount\": 9999999999}"}) {
        SCOPED_TRACE(damage);
        log::Capture capture;
        fs::remove_all(folder);
        fs::create_directories(folder);
        WriteSave(damage);
        Boot(2);
        EXPECT_TRUE(capture.Contains(" Save does not exit. Create new save file "));
        EXPECT_EQ(AttributionEvents("af_app_opened"), 1);
        std::ifstream aside(folder / "UserData_Common.json.damaged");
        ASSERT_TRUE(aside.good());
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), damage);
        EXPECT_EQ(ReadSave()["PlayCount"], 0);
        engine.reset();
    }
}

TEST_F(SavedRecord, SecondDamagedFileDoesNotOverwriteTheFirst) {
    WriteSave("first damage");
    Boot(2);
    engine.reset();
    WriteSave("second damage");
    Boot(2);
    std::ifstream first(folder / "UserData_Common.json.damaged");
    std::ifstream second(folder / "UserData_Common.json.damaged-2");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(first), {}), "first damage");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(second), {}), "second damage");
}

TEST_F(SavedRecord, FailedSaveKeepsOldFileAndTheNextSaveWritesEveryChange) {
    Boot(3);
    // A directory where the temporary file must go makes the write fail (even as root).
    const fs::path blocker = folder / "UserData_Common.json.tmp";
    fs::create_directory(blocker);
    Root().save_Common.PlayCount = 5;
    Root().Save_Common_F();
    EXPECT_TRUE(capture.Contains("Save_Common_F Failed !"));
    EXPECT_EQ(ReadSave()["PlayCount"], 0);

    fs::remove(blocker);
    Root().save_Common.SkinName = "Cat";
    Root().Save_Common_F();
    const json saved = ReadSave();
    EXPECT_EQ(saved["PlayCount"], 5);
    EXPECT_EQ(saved["SkinName"], "Cat");
}

TEST_F(SavedRecord, CrashBetweenWriteAndRenameLeavesTheOldRecord) {
    WriteSave(json{{"LocaleCode", "ko"}, {"PlayCount", 4}}.dump());
    // What a crash after writing the temporary file, before the rename, leaves behind.
    std::ofstream(folder / "UserData_Common.json.tmp") << "{\"PlayCount\": 5, \"Local";
    Boot(3);
    EXPECT_EQ(Root().save_Common.PlayCount, 4);
    EXPECT_EQ(Root().LocaleCode, "ko");
    EXPECT_FALSE(fs::exists(folder / "UserData_Common.json.tmp"));   // the skin step's save replaced it
    EXPECT_EQ(ReadSave()["PlayCount"], 4);
}

// A record that cannot be read is never written over: the run plays on a stand-in beside it,
// later starts carry on with the stand-in while the record stays unreadable, and once it can be
// read again the record wins and the stand-in is only renamed.
TEST_F(SavedRecord, UnreadableRecordIsLeftAloneAndFoundAgainOnceReadable) {
    const std::string original = json{{"LocaleCode", "ko"}, {"PlayCount", 9}, {"b_Agreement", true}}.dump();
    WriteSave(original);
    const fs::path standIn = folder / "UserData_Common.json.standin";
    ::chmod(SaveFile().c_str(), 0);
    {
        testing_support::PlainUser user;
        if (!testing_support::PlainUser::ModesHold(folder)) GTEST_SKIP() << "file modes do not hold here";
        Boot(3);
        EXPECT_EQ(Root().save_Common.PlayCount, 0);
        EXPECT_TRUE(capture.Contains(" Save does not exit. Create new save file "));
        EXPECT_EQ(capture.Count("Data saved on " + standIn.string()), 2);
        EXPECT_EQ(capture.Count("Data saved on " + SaveFile().string()), 0);
        Root().save_Common.PlayCount = 2;   // played on meanwhile
        Root().Save_Common_F();
        engine.reset();

        log::Capture second;
        Boot(3);   // still unreadable: the stand-in carries on, no second new record
        EXPECT_EQ(Root().save_Common.PlayCount, 2);
        EXPECT_FALSE(second.Contains(" Save does not exit. Create new save file "));
        EXPECT_EQ(AttributionEvents("af_app_opened"), 1);
        engine.reset();
    }
    ::chmod(SaveFile().c_str(), 0600);
    {
        std::ifstream in(SaveFile(), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), original);
    }
    log::Capture third;
    Boot(3);
    EXPECT_EQ(Root().save_Common.PlayCount, 9);
    EXPECT_EQ(Root().LocaleCode, "ko");
    EXPECT_TRUE(third.Contains("save file loaded"));
    EXPECT_FALSE(fs::exists(standIn));
    EXPECT_EQ(json::parse(std::ifstream(folder / "UserData_Common.json.standin.superseded"))["PlayCount"], 2);
    EXPECT_EQ(ReadSave()["PlayCount"], 9);
}

TEST_F(SavedRecord, ReadErrorIsTreatedLikeAnUnreadableRecordNotAMissingOne) {
    WriteSave(json{{"PlayCount", 4}}.dump());
    data::FileCalls failing;
    failing.read = [](int, void*, size_t) -> ssize_t {
        errno = EIO;
        return -1;
    };
    data::SetFileCallsForTests(failing);
    Boot(1);
    data::SetFileCallsForTests({});
    engine->RunFrame(1.0 / 60.0);   // the skin step saves
    EXPECT_EQ(ReadSave()["PlayCount"], 4);
    EXPECT_TRUE(fs::exists(folder / "UserData_Common.json.standin"));
}

TEST_F(SavedRecord, StandInTakesThePlaceOfARecordThatIsGone) {
    std::ofstream(folder / "UserData_Common.json.standin") << json{{"PlayCount", 6}, {"LocaleCode", "fr"}}.dump();
    Boot(3);
    EXPECT_EQ(Root().save_Common.PlayCount, 6);
    EXPECT_EQ(ReadSave()["PlayCount"], 6);
    EXPECT_EQ(AttributionEvents("af_app_opened"), 0);
    EXPECT_TRUE(fs::exists(folder / "UserData_Common.json.standin.superseded"));
}

TEST_F(SavedRecord, WhenNeitherRecordNorStandInCanBeKeptAsideNothingIsWrittenOverThem) {
    WriteSave("{\"PlayCount\": 7");
    std::ofstream(folder / "UserData_Common.json.standin") << "also damaged";
    for (const std::string base : {"UserData_Common.json.damaged", "UserData_Common.json.standin.damaged"}) {
        std::ofstream(folder / base) << "old";
        for (int n = 2; n <= 999; ++n) std::ofstream(folder / (base + "-" + std::to_string(n))) << "old";
    }
    Boot(3);
    EXPECT_EQ(Root().save_Common.SoundOn, true);   // plays on a new record
    EXPECT_TRUE(capture.Contains("Save_Common_F Failed !"));
    std::ifstream record(SaveFile()), standIn(folder / "UserData_Common.json.standin");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(record), {}), "{\"PlayCount\": 7");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(standIn), {}), "also damaged");
    EXPECT_FALSE(fs::exists(SaveFile().string() + ".tmp"));
}

TEST(SavedRecordEncoding, MissingFieldsReadAsStartValuesAndUnknownOnesAreIgnored) {
    const std::string text = R"({"MusicOn": true, "PlayCount": 12, "SkinName": "Cat", "FutureField": [1]})";
    const auto r = CS_GameInstance::ByteToObject(std::vector<uint8_t>(text.begin(), text.end()));
    ASSERT_TRUE(r);
    UserData_Common expected;
    expected.MusicOn = true;
    expected.PlayCount = 12;
    expected.SkinName = "Cat";
    EXPECT_EQ(*r, expected);
}

TEST(SavedRecordEncoding, RoundTripKeepsEveryField) {
    UserData_Common r{true, false, true, true, 3, "Cat", 4, 5, 6, 7, true, "tw", true, true};
    const auto bytes = CS_GameInstance::ObjectToByte(r);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(CS_GameInstance::ByteToObject(*bytes), r);
}

TEST(SavedRecordEncoding, TextThatCannotBeEncodedGivesNoValue) {
    UserData_Common r;
    r.SkinName = std::string("\xff\xfe", 2);   // not UTF-8
    log::SetStderr(false);
    EXPECT_FALSE(CS_GameInstance::ObjectToByte(r));
    log::SetStderr(true);
}

} // namespace
