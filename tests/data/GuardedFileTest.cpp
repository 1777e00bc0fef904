// Guarded reads of files found in the data folder and keeping damaged ones aside: special
// files are refused at once (never a hang), nothing is ever replaced or deleted.
#include "platform/data/GuardedFile.h"
#include "tests/data/PlainUser.h"
#include "tests/data/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using mb::data::ReadStatus;
using mb::testing_support::PlainUser;
using mb::testing_support::TempFolder;

// Each test builds its files in a TempFolder, calls ReadGuarded or KeepAside on a path there, and
// checks both the answer and what is left on disk. The read tests go through a table of kinds of
// path, then through failures made with file modes and with a replaced read call. The keep-aside
// tests occupy some names of the ".damaged" series beforehand and expect the next one that is
// wholly free. Lowered rights and the replaced call outlast the line that sets them, so each is
// undone before the test goes on.
constexpr size_t kCap = 1024;

// A file that cannot be opened gives an empty string, just as an empty file does, so callers
// compare with text that is not empty.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(GuardedRead, OnlyARegularFileWithinTheCapIsRead) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        ReadStatus expected;
        // Stays 0 for the refused kinds, so those rows also check that no partial content comes
        // back.
        size_t bytes = 0;
    };
    // The cap is inclusive: 1024 bytes are read, 1025 are refused whole rather than cut short.
    const Case cases[] = {
        {"regular file", [](const fs::path& p) { std::ofstream(p) << "hello"; }, ReadStatus::Read, 5},
        {"empty file", [](const fs::path& p) { std::ofstream{p}; }, ReadStatus::Read, 0},
        {"exactly the cap", [](const fs::path& p) { std::ofstream(p) << std::string(kCap, 'a'); }, ReadStatus::Read,
         kCap},
        {"one byte over the cap", [](const fs::path& p) { std::ofstream(p) << std::string(kCap + 1, 'a'); },
         ReadStatus::NotAFile},
        {"100 MB sparse file", [](const fs::path& p) { std::ofstream{p}; fs::resize_file(p, 100u << 20); },
         ReadStatus::NotAFile},
        {"nothing", [](const fs::path&) {}, ReadStatus::Missing},
        {"dangling link", [](const fs::path& p) { fs::create_symlink(p.string() + ".gone", p); }, ReadStatus::Missing},
        {"link to a regular file",
         [](const fs::path& p) { std::ofstream(p.string() + ".real") << "abc"; fs::create_symlink(p.string() + ".real", p); },
         ReadStatus::Read, 3},
        {"FIFO without a writer", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, ReadStatus::NotAFile},
        {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, ReadStatus::NotAFile},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, ReadStatus::NotAFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // TempFolder takes its name from the running test, so every turn uses the same path;
        // clearing it on construction and destruction is what gives each case an empty start.
        TempFolder folder;
        const fs::path file = folder.Path() / "record";
        // An ASSERT inside a maker leaves just that lambda, so after a failed mkfifo the read
        // below still runs, on a path with nothing there.
        c.make(file);
        const auto result = mb::data::ReadGuarded(file, kCap);
        EXPECT_EQ(result.status, c.expected) << result.error;
        EXPECT_EQ(result.bytes.size(), c.bytes);
        // A refusal has to name the path it was asked about.
        if (c.expected != ReadStatus::Read) {
            EXPECT_NE(result.error.find(file.string()), std::string::npos);
        }
    }
}

TEST(GuardedRead, AFileThatCannotBeReadIsUnreadableNotMissing) {
    TempFolder folder;
    const fs::path file = folder.Path() / "record";
    std::ofstream(file) << "the player's bytes";
    {
        ::chmod(file.c_str(), 0);
        PlainUser user;
        // GTEST_SKIP returns from the whole test, so the failing read further down is skipped too.
        // The mode 000 file left behind can still be removed, since unlinking needs rights on the
        // folder and not on the file.
        if (!PlainUser::ModesHold(folder.Path())) GTEST_SKIP() << "file modes do not hold for this process";
        EXPECT_EQ(mb::data::ReadGuarded(file, kCap).status, ReadStatus::Unreadable);
    }
    ::chmod(file.c_str(), 0600);

    // A disk that fails under the read, which no file mode can make.
    mb::data::FileCalls failing;
    // Fails as read(2) does, with -1 and the reason in errno; EIO is the code whose system message
    // is the "Input/output error" looked for below.
    failing.read = [](int, void*, size_t) -> ssize_t {
        errno = EIO;
        return -1;
    };
    mb::data::SetFileCallsForTests(failing);
    const auto result = mb::data::ReadGuarded(file, kCap);
    // Put back before anything is checked, so that the last read of this test goes through the
    // real calls and succeeds.
    mb::data::SetFileCallsForTests({});
    EXPECT_EQ(result.status, ReadStatus::Unreadable);
    EXPECT_NE(result.error.find("Input/output error"), std::string::npos) << result.error;
    EXPECT_EQ(mb::data::ReadGuarded(file, kCap).status, ReadStatus::Read);
}

TEST(KeepAside, MovesWhateverIsThereUnderTheFirstFreeNameAndNeverReplaces) {
    TempFolder folder;
    const fs::path file = folder.Path() / "store";
    std::ofstream(file) << "first";
    ASSERT_EQ(mb::data::KeepAside(file), fs::path(file.string() + ".damaged"));

    // A name whose companion is taken is not free: the set must stay together.
    std::ofstream(file.string() + ".damaged-2-wal") << "someone else's";
    // The first call moved the file away, so the path is free to be made again, this time as a
    // link. It has no "-wal" beside it, and that must not stop the move.
    fs::create_symlink("/dev/zero", file);
    const auto second = mb::data::KeepAside(file, {"-wal"});
    // ".damaged" holds the first file and number 2 is blocked by its "-wal", so 3 is the first
    // number with both names free.
    ASSERT_EQ(second, fs::path(file.string() + ".damaged-3"));
    EXPECT_EQ(fs::read_symlink(*second), "/dev/zero");   // the link itself moved, not what it names

    fs::create_directory(file);
    std::ofstream(file / "inside") << "kept";
    std::ofstream(file.string() + "-wal") << "log";
    std::ofstream(file.string() + "-journal") << "journal";
    // "-shm" is asked for but was never made: an absent companion is passed over and the others
    // still move.
    const auto third = mb::data::KeepAside(file, {"-wal", "-shm", "-journal"});
    // Number 2 is still blocked and 3 now holds the link, which leaves 4.
    ASSERT_EQ(third, fs::path(file.string() + ".damaged-4"));
    EXPECT_EQ(Slurp(*third / "inside"), "kept");
    EXPECT_EQ(Slurp(third->string() + "-wal"), "log");
    EXPECT_EQ(Slurp(third->string() + "-journal"), "journal");
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));
    EXPECT_EQ(Slurp(folder.Path() / "store.damaged"), "first");
    EXPECT_EQ(Slurp(file.string() + ".damaged-2-wal"), "someone else's");
}

TEST(KeepAside, WhenNoNameIsFreeOrTheFolderIsReadOnlyNothingMoves) {
    TempFolder folder;
    const fs::path file = folder.Path() / "record";
    std::ofstream(file) << "damaged";
    std::ofstream(file.string() + ".damaged") << "old 1";
    // With the plain ".damaged" this takes 999 names, the whole series; the check for number 1000
    // below shows that the search ends there.
    for (int n = 2; n <= 999; ++n) std::ofstream(file.string() + ".damaged-" + std::to_string(n)) << "old";
    std::string error;
    EXPECT_FALSE(mb::data::KeepAside(file, {}, "damaged", &error));
    EXPECT_NE(error.find("taken"), std::string::npos) << error;
    EXPECT_EQ(Slurp(file), "damaged");
    EXPECT_EQ(Slurp(file.string() + ".damaged"), "old 1");
    EXPECT_FALSE(fs::exists(file.string() + ".damaged-1000"));

    // Frees one name, so that a refusal from here on can come only from the folder's mode.
    fs::remove(file.string() + ".damaged-7");
    {
        PlainUser user;
        // Asked before the folder becomes read-only, because the probe has to be created in it; a
        // probe that could not be made would also look like modes that hold.
        const bool modesHold = PlainUser::ModesHold(folder.Path());
        ::chmod(folder.Path().c_str(), 0555);
        // Where modes do not hold, the rename would succeed and the last check would fail, so the
        // call is left out.
        if (modesHold) {
            EXPECT_FALSE(mb::data::KeepAside(file, {}, "damaged", &error));
            EXPECT_NE(error.find("cannot rename"), std::string::npos) << error;
        }
    }
    ::chmod(folder.Path().c_str(), 0700);
    EXPECT_EQ(Slurp(file), "damaged");
}

} // namespace
