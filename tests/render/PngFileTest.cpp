// PNG files opened ahead of their write: the write may come later on another thread and reads
// back as written; a file that cannot be opened is refused at once, logged.
#include "platform/log/Log.h"
#include "platform/render/PngFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

namespace mb::render {
namespace {

// Both tests use the same path within one process, so the folder is emptied before and after each;
// the process id keeps test runs going on at the same time apart.
class PngFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("mb-pngfile-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

TEST_F(PngFileTest, AFileOpenedNowIsWrittenOnAnotherThreadAndReadsBackTheSame) {
    RgbaImage picture(7, 5, {0.2f, 0.6f, 1, 1});
    // The last pixel, (6, 4) of 7 × 5, differs in colour and alpha, so swapped sides or lost
    // transparency would show.
    picture.Set(6, 4, {255, 0, 0, 128});
    const std::string path = (folder / "shot.png").string();
    std::unique_ptr<PngFile> file = PngFile::Open(path);
    ASSERT_NE(file, nullptr);
    bool written = false;
    // Joining before the result is read keeps the captured locals alive and orders the two
    // threads' use of them.
    std::thread([&] { written = file->Write(picture); }).join();
    ASSERT_TRUE(written);
    const std::optional<RgbaImage> back = RgbaImage::LoadPng(path);
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == picture);

    log::Capture capture;
    EXPECT_FALSE(file->Write(picture)) << "a second write";
    EXPECT_EQ(capture.Take().size(), 1u);
    // An empty optional equals no picture, so a failed load fails here too.
    EXPECT_TRUE(RgbaImage::LoadPng(path) == picture) << "the file is as the first write left it";
}

TEST_F(PngFileTest, AFileThatCannotBeOpenedIsRefusedAtOnceAndLogged) {
    std::filesystem::create_directories(folder / "taken.png");   // a folder where the file goes
    for (const std::filesystem::path& path : {folder / "taken.png", folder / "no-such-folder" / "shot.png"}) {
        SCOPED_TRACE(path.string());
        // A new capture for each path keeps the count of one to that path's own line.
        log::Capture capture;
        EXPECT_EQ(PngFile::Open(path.string()), nullptr);
        const std::vector<log::Line> lines = capture.Take();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, log::Level::Error);
        EXPECT_NE(lines[0].text.find(path.string()), std::string::npos);
    }
    // The folder is empty, so a plain remove during cleanup after the failed open would have
    // deleted it.
    EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.png")) << "nothing was removed";
}

} // namespace
} // namespace mb::render
