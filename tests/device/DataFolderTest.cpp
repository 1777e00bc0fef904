// The data folder: missing parts are made private, an existing folder is taken as it is, a
// file in the way is an error, and no path means SDL's per-user folder.
#include "platform/device/DataFolder.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace mb::device {
namespace {

namespace fs = std::filesystem;

// Each test works under its own root folder, named after the process and the test so that parallel
// runs do not meet. SetUp clears and makes that root, and TearDown removes it with whatever the
// test put there. The tests hand OpenDataFolder a path below the root and check the optional path
// it returns, the folders on disk and their modes. The last one gives no path and steers the
// result under the root through XDG_DATA_HOME.
class DataFolderTest : public testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("mb_datafolder_" + std::to_string(::getpid()) + "_" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed never reached TearDown, and its process number can come round
        // again.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
};

TEST_F(DataFolderTest, CreatesMissingPartsPrivately) {
    const fs::path folder = root_ / "a" / "b" / "c";
    const auto opened = OpenDataFolder(folder);
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened, folder);
    for (const fs::path& part : {root_ / "a", root_ / "a" / "b", folder}) {
        ASSERT_TRUE(fs::is_directory(part)) << part;
        const auto perms = fs::status(part).permissions();
        // New folders must be 0700. The mask keeps just the nine permission bits, so a
        // set-group-ID bit inherited from the parent does not matter.
        EXPECT_EQ(perms & fs::perms::all, fs::perms::owner_all) << part;
    }
    // A second open of the same folder is fine and changes nothing.
    EXPECT_EQ(OpenDataFolder(folder), folder);
}

TEST_F(DataFolderTest, KeepsAnExistingFolderAsItIs) {
    const fs::path folder = root_ / "shared";
    fs::create_directory(folder);
    // This is 0750, unlike the 0700 of a new folder, so any tightening of the mode would show.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    std::ofstream(folder / "kept.txt") << "x";
    // Appending "" adds a trailing slash, which makes a different path when compared; the answer
    // is expected without it.
    ASSERT_EQ(OpenDataFolder(folder / ""), folder);
    EXPECT_TRUE(fs::exists(folder / "kept.txt"));
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

TEST_F(DataFolderTest, FileInTheWayIsAnError) {
    std::ofstream(root_ / "file") << "x";
    mb::log::Capture capture;
    EXPECT_FALSE(OpenDataFolder(root_ / "file"));
    // Here the file stands where a parent folder is needed, not at the end of the path.
    EXPECT_FALSE(OpenDataFolder(root_ / "file" / "below"));
    int errors = 0;
    for (const auto& line : capture.Lines()) errors += line.level == mb::log::Level::Error;
    EXPECT_EQ(errors, 2);
}

TEST_F(DataFolderTest, NoPathMeansTheUserDataFolder) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied, because setenv may invalidate what getenv returned; afterwards the old pointer only
    // tells whether the variable was set.
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", (root_ / "xdg").c_str(), 1);
    // The environment is put back before the result is asserted, since a failed ASSERT leaves the
    // test at once.
    const auto opened = OpenDataFolder();
    if (old) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");

    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened, root_ / "xdg" / "mergebox" / "mergebox");
    EXPECT_TRUE(fs::is_directory(*opened));
}

} // namespace
} // namespace mb::device
