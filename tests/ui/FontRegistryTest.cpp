// The font registry maps each file once and opens it per size from memory: a file that is not a
// font is refused with one log line, a real one draws exactly as when read from disk, and after
// Clear the fonts open again from a fresh mapping.
#include "platform/log/Log.h"
#include "platform/ui/Font.h"

#include <gtest/gtest.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace mb::ui {
namespace {

namespace fs = std::filesystem;

// Both tests drive the single shared registry through Get, Clear and openCount, one with paths
// that must fail and one with this installed font. The fixture empties the registry around each
// test, because open fonts and remembered failures would otherwise carry over and upset the
// counts. The sizes SDL_ttf gives for the font opened directly from disk are the reference for the
// mapped one.
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FontRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // folders; a leftover folder with the same id is removed first.
        folder_ = fs::temp_directory_path() / ("mb-font-registry-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        FontRegistry::Instance().Clear();
    }
    void TearDown() override {
        FontRegistry::Instance().Clear();
        fs::remove_all(folder_);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path file = folder_ / name;
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the path is handed back.
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }
    fs::path folder_;
};

TEST_F(FontRegistryTest, WhatIsNotAFontIsRefusedWithOneLogLine) {
    fs::create_directories(folder_ / "a-folder.ttf");
    // The cut-short case passes its length of 6 explicitly: its first byte is zero, so without the
    // length the string would be empty and repeat the case before last.
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"missing", (folder_ / "missing.ttf").string()},
        {"a folder", (folder_ / "a-folder.ttf").string()},
        {"empty", Write("empty.ttf", "")},
        {"not a font", Write("garbage.ttf", std::string(4096, '\x7f'))},
        {"cut short", Write("short.ttf", std::string("\x00\x01\x00\x00\x00\x10", 6))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so that the count below covers only this path's two Get
        // calls.
        log::Capture capture;
        const FontAsset font{"bad", c.path, 0};
        EXPECT_EQ(FontRegistry::Instance().Get(font, 24), nullptr);
        EXPECT_EQ(FontRegistry::Instance().Get(font, 24), nullptr);   // remembered, not tried again
        // Searching backwards from position 0 matches only at the start of the line, which leaves
        // the reason after the colon free. A second attempt at opening would make the count 2.
        int logged = 0;
        for (const log::Line& line : capture.Lines())
            logged += line.text.rfind("font not opened: bad (" + c.path + "): ", 0) == 0;
        EXPECT_EQ(logged, 1);
    }
    // A remembered failure does not count as an open font, so five refused paths still give 0.
    EXPECT_EQ(FontRegistry::Instance().openCount(), 0);
}

TEST_F(FontRegistryTest, AMappedFontMeasuresAsTheFileAndOpensAgainAfterClear) {
    if (!fs::exists(kDejaVu)) GTEST_SKIP() << "no DejaVu Sans on this machine";
    const FontAsset font{"DejaVu", kDejaVu, 0};
    // The direct open below bypasses the registry, so the library must be running by now; it is
    // started here only if it is not up yet.
    ASSERT_TRUE(TTF_WasInit() || TTF_Init() == 0);
    TTF_Font* fromDisk = TTF_OpenFont(kDejaVu, 30);
    ASSERT_NE(fromDisk, nullptr);
    // Hinting can change glyph widths, so the reference needs the same setting as the registry's
    // fonts for the sizes to agree.
    TTF_SetFontHinting(fromDisk, TTF_HINTING_LIGHT);
    int diskW = 0, diskH = 0;
    ASSERT_EQ(TTF_SizeUTF8(fromDisk, "Merge box, 123 — Ünïcödé", &diskW, &diskH), 0);
    TTF_CloseFont(fromDisk);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first mapping" : "after Clear");
        TTF_Font* small = FontRegistry::Instance().Get(font, 12);
        TTF_Font* large = FontRegistry::Instance().Get(font, 30);
        ASSERT_NE(small, nullptr);
        ASSERT_NE(large, nullptr);
        EXPECT_EQ(FontRegistry::Instance().Get(font, 30), large);
        // Three Get calls but two sizes: the repeated 30 returns the font already open.
        EXPECT_EQ(FontRegistry::Instance().openCount(), 2);
        int w = 0, h = 0;
        ASSERT_EQ(TTF_SizeUTF8(large, "Merge box, 123 — Ünïcödé", &w, &h), 0);
        EXPECT_EQ(w, diskW);
        EXPECT_EQ(h, diskH);
        // Glyphs are read from the mapping when drawn, long after the font was opened.
        SDL_Surface* drawn = TTF_RenderUTF8_Blended(small, "Merge", SDL_Color{255, 255, 255, 255});
        ASSERT_NE(drawn, nullptr);
        EXPECT_GT(drawn->w, 0);
        SDL_FreeSurface(drawn);
        // Both font pointers are dead after this, so measuring and drawing come first and the
        // second round fetches them anew.
        FontRegistry::Instance().Clear();
        EXPECT_EQ(FontRegistry::Instance().openCount(), 0);
    }
}

} // namespace
} // namespace mb::ui
