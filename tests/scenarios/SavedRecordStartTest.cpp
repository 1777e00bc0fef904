// Whatever sits in the saved record's place, the real game starts (it reaches the game scene),
// the player's bytes stay on disk, and a later start finds the old record once it can be read.
#include "tests/data/PlainUser.h"
#include "tests/scenarios/DriverFixture.h"

#include <fstream>
#include <functional>
#include <optional>
#include <sys/stat.h>

using nlohmann::json;
namespace fs = std::filesystem;
using mb::testing_support::PlainUser;

namespace {

// Each row of one table puts something in the saved record's place, starts the real game on it,
// checks what was left on disk, then undoes the obstacle if the row says how and starts the game
// again. Both starts go through the same helper, which hands back the last state with the log of
// the whole run, so a row can be judged by the play count, the log text and the files. This text
// is the readable record; its 7 plays, "jp" and sound off differ from what the test expects of a
// new record or start, so they show which one the game used.
const std::string kRecord = R"({"PlayCount": 7, "LocaleCode": "jp", "SoundOn": false, "b_Agreement": true})";

// Reads in binary so the bytes compare exactly. A file that cannot be opened gives an empty
// string, which fails a comparison with the expected text.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

fs::path Record(const fs::path& folder) { return folder / "UserData_Common.json"; }
// The suffix goes after ".damaged": "-2" gives UserData_Common.json.damaged-2, and the first file
// kept aside has none.
fs::path Aside(const fs::path& folder, const std::string& suffix = "") {
    return folder / ("UserData_Common.json.damaged" + suffix);
}

class SavedRecordStart : public DriverFixture {
protected:
    // Starts the real game, runs until the game scene is up and gives the state.
    json RunToTheGame() {
        Start({"--lang", "en_US"});
        // A state carries just the log lines since the state before it, so they are gathered here
        // over the run, at most 120 x 10 = 1200 frames. If the game scene never comes up, the last
        // state is returned and the caller's scene check fails.
        json log = json::array();
        json state;
        for (int i = 0; i < 120; ++i) {
            Frames(10);
            state = State();
            for (auto& line : state["log"]) log.push_back(line);
            if (state["activeScene"] == "Scene_Game") break;
        }
        state["log"] = log;
        Stop();
        return state;
    }
    static bool Logged(const json& state, const std::string& level, const std::string& part) {
        for (auto& line : state["log"])
            if (line["level"] == level && line["text"].get<std::string>().find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(SavedRecordStart, EveryThingInTheRecordsPlaceStartsTheGameAndLosesNothing) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> prepare;
        // For rows that rest on file modes: root is not held back by them, so the first start has
        // to run as an ordinary user.
        bool asPlainUser = false;
        int firstPlayCount = 0;                           // 0: the first start plays on a new record
        // Every row must set this, as a std::string is built from it without a null check.
        const char* logged = nullptr;                     // part of the warning or error line it logs
        std::function<void(const fs::path&)> check;     // after the first start
        std::function<void(const fs::path&)> restore;   // the file can be read again
        // Every row must set this too; the loop dereferences it without asking.
        std::optional<int> nextPlayCount;                 // what the start after that reads
    };
    const Case cases[] = {
        {"FIFO",
         [](const fs::path& t) { ASSERT_EQ(::mkfifo(Record(t).c_str(), 0600), 0); }, false, 0, "not a regular file",
         [](const fs::path& t) {
             struct stat st;
             // lstat looks at the entry without opening it; reading a FIFO that has no writer
             // would block the test.
             ASSERT_EQ(::lstat(Aside(t).c_str(), &st), 0);
             EXPECT_TRUE(S_ISFIFO(st.st_mode));
         },
         nullptr, 0},
        {"link to /dev/zero",
         [](const fs::path& t) { fs::create_symlink("/dev/zero", Record(t)); }, false, 0, "not a regular file",
         [](const fs::path& t) { EXPECT_EQ(fs::read_symlink(Aside(t)), "/dev/zero"); }, nullptr, 0},
        {"100 MB sparse file",
         [](const fs::path& t) {
             // The temporary stream closes at the end of this statement, so the text is on disk
             // before the resize extends the file with zero bytes to 104,857,600.
             std::ofstream(Record(t)) << kRecord;
             fs::resize_file(Record(t), 100u << 20);
         },
         false, 0, "more than the",
         [](const fs::path& t) {
             EXPECT_EQ(fs::file_size(Aside(t)), 100u << 20);
             EXPECT_EQ(Slurp(Aside(t)).substr(0, kRecord.size()), kRecord);
         },
         nullptr, 0},
        {"folder",
         [](const fs::path& t) {
             fs::create_directory(Record(t));
             std::ofstream(Record(t) / "inside") << kRecord;
         },
         false, 0, "not a regular file", [](const fs::path& t) { EXPECT_EQ(Slurp(Aside(t) / "inside"), kRecord); }, nullptr, 0},
        {"damaged record with 999 kept-aside files",
         [](const fs::path& t) {
             // The closing brace is missing, so this does not parse as JSON.
             std::ofstream(Record(t)) << "{\"PlayCount\": 7";
             std::ofstream(Aside(t)) << "old";
             // The unnumbered file and -2 to -999 make 1 + 998 = 999 names; there is no -1.
             for (int n = 2; n <= 999; ++n) std::ofstream(Aside(t, "-" + std::to_string(n))) << "old";
         },
         false, 0, "could not be kept aside",
         [](const fs::path& t) {
             EXPECT_EQ(Slurp(Record(t)), "{\"PlayCount\": 7");
             EXPECT_EQ(Slurp(Aside(t, "-999")), "old");
             EXPECT_TRUE(fs::exists(t / "UserData_Common.json.standin"));
         },
         // Room again: the damaged record goes aside and the stand-in played on carries on.
         [](const fs::path& t) { fs::remove(Aside(t, "-999")); }, 0},
        {"file without read permission",
         [](const fs::path& t) {
             std::ofstream(Record(t)) << kRecord;
             ::chmod(Record(t).c_str(), 0);
         },
         true, 0, "could not be read",
         [](const fs::path& t) {
             EXPECT_EQ(Slurp(Record(t)), kRecord);
             EXPECT_TRUE(fs::exists(t / "UserData_Common.json.standin"));
         },
         [](const fs::path& t) { ::chmod(Record(t).c_str(), 0600); }, 7},
        {"read-only data folder",
         [](const fs::path& t) {
             // Mode 0555 still lets the record be read, so the first start already plays on 7, but
             // no file can be created in the folder.
             std::ofstream(Record(t)) << kRecord;
             ::chmod(t.c_str(), 0555);
         },
         true, 7, "cannot create", [](const fs::path& t) { EXPECT_EQ(Slurp(Record(t)), kRecord); },
         [](const fs::path& t) { ::chmod(t.c_str(), 0700); }, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row begins with an empty folder. Removing the old one needs write permission on it,
        // which is why the loop ends by setting 0700.
        fs::remove_all(folder);
        fs::create_directories(folder);
        c.prepare(folder);
        json state;
        {
            // Optional, so that it exists for just the rows that ask for it, and in its own block,
            // so that it is gone before check, restore and the second start.
            std::optional<PlainUser> user;
            if (c.asPlainUser) {
                user.emplace();
                if (!PlainUser::ModesHold(folder)) {
                    ::chmod(folder.c_str(), 0700);
                    // This leaves the whole test, not just the row, so rows that need a plain user
                    // stand at the end of the table, after those that can run anyway.
                    GTEST_SKIP() << "file modes do not hold for this process";
                }
            }
            state = RunToTheGame();
        }
        EXPECT_EQ(state["activeScene"], "Scene_Game") << state["log"].dump(1);
        EXPECT_EQ(state["save"]["PlayCount"], c.firstPlayCount);
        if (c.firstPlayCount == 0) {
            EXPECT_EQ(state["save"]["SoundOn"], true);
            EXPECT_TRUE(Logged(state, "info", " Save does not exit. Create new save file "));
        }
        // Some obstacles are logged as warnings and others as errors; a row passes with either.
        EXPECT_TRUE(Logged(state, "warning", c.logged) || Logged(state, "error", c.logged));
        c.check(folder);

        if (c.restore) c.restore(folder);
        const json next = RunToTheGame();
        EXPECT_EQ(next["activeScene"], "Scene_Game");
        EXPECT_EQ(next["save"]["PlayCount"], *c.nextPlayCount);
        if (*c.nextPlayCount == 7) {
            EXPECT_EQ(next["save"]["LocaleCode"], "jp");
            EXPECT_TRUE(Logged(next, "info", "save file loaded"));
            EXPECT_EQ(json::parse(Slurp(Record(folder)))["PlayCount"], 7);   // the skin step wrote it back
        }
        ::chmod(folder.c_str(), 0700);
    }
}

} // namespace
