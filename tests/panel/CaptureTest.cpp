// The game-over capture and the share: the rectangles on screens of several shapes, the read-back
// of a missing file, and on the real game scene the file, the panel's picture and the share sheet.
#include "tests/panel/PanelScene.h"

#include "Script/UI/InGame/CS_UI_Share.h"
#include "platform/render/Renderer.h"
#include "platform/render/RgbaImage.h"

#include <cmath>

using nlohmann::json;

namespace {

TEST(CaptureRect, CentredOnEveryScreenShapeAndRaisedByWholePixels) {
    struct Row {
        int W, H;
        float designHeight, raise;
        float x, y, w, h;
        int pictureW, pictureH;
    };
    const float gameOver = CS_UI_Share::kGameOverHeight, share = CS_UI_Share::kShareHeight, raise = CS_UI_Share::kGameOverRaise;
    const std::vector<Row> rows = {
        // Exactly 9:16 takes the width rule: s = 1.
        {1080, 1920, gameOver, raise, 0, 334.5f, 1080, 1341, 1080, 1341},
        {1080, 1920, share, 0, 0, 135.2f, 1080, 1649.6f, 1080, 1649},
        // Taller than 9:16: s = W / 1080.
        {1080, 2400, gameOver, raise, 0, 574.5f, 1080, 1341, 1080, 1341},
        // Wider than 9:16: s = H / 1920, centred across.
        {1536, 2048, gameOver, raise, 192, 353.8f, 1152, 1430.4f, 1152, 1430},
        {720, 1280, gameOver, raise, 0, 238, 720, 894, 720, 894},
        {720, 1280, share, 0, 0, 90.1333f, 720, 1099.7333f, 720, 1099},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.W) + "x" + std::to_string(row.H) + " height " + std::to_string(row.designHeight));
        const CaptureRect r = CS_UI_Share::CaptureRectFor(row.W, row.H, row.designHeight, row.raise);
        EXPECT_NEAR(r.x, row.x, 0.01f);
        EXPECT_NEAR(r.y, row.y, 0.01f);
        EXPECT_NEAR(r.w, row.w, 0.01f);
        EXPECT_NEAR(r.h, row.h, 0.01f);
        EXPECT_EQ(r.pictureWidth, row.pictureW);
        EXPECT_EQ(r.pictureHeight, row.pictureH);
    }
    const CaptureRect none = CS_UI_Share::CaptureRectFor(0, 0, gameOver, raise);
    EXPECT_EQ(none.pictureWidth, 0);
    EXPECT_EQ(none.pictureHeight, 0);
}

TEST(CaptureReadBack, AMissingFileIsLoggedAndGivesNoPicture) {
    mb::log::Capture capture;
    const std::string path = (std::filesystem::temp_directory_path() / "mb-panel-no-such-dir" / "ScreenShot.png").string();
    EXPECT_EQ(CS_UI_Share::LoadTextureFromFile(path), nullptr);
    bool logged = false;
    for (const auto& line : capture.Take()) logged |= line.level == mb::log::Level::Error && line.text == "파일을 찾을 수 없습니다: " + path;
    EXPECT_TRUE(logged);
}

class ShareCapture : public PanelScene {
protected:
    // The part of the last drawn frame that a capture of that rectangle must hold (top-left rows).
    static mb::render::RgbaImage Cut(const mb::render::RgbaImage& frame, const CaptureRect& r) {
        const int left = static_cast<int>(std::floor(r.x)), bottom = static_cast<int>(std::floor(r.y));
        const int top = frame.height() - bottom - r.pictureHeight;
        mb::render::RgbaImage out(r.pictureWidth, r.pictureHeight);
        for (int y = 0; y < r.pictureHeight; ++y)
            for (int x = 0; x < r.pictureWidth; ++x) out.Set(x, y, frame.At(left + x, top + y));
        return out;
    }
    std::filesystem::path File() const { return folder / CS_UI_Share::kFileName; }
    // Runs frames until the file's write time moves past `since`; the frame it was written in is then the last one.
    bool FramesUntilWritten(std::filesystem::file_time_type since, int limit) {
        for (int i = 0; i < limit; ++i) {
            Frames(1);
            std::error_code e;
            if (std::filesystem::exists(File(), e) && std::filesystem::last_write_time(File(), e) != since) return true;
        }
        return false;
    }
};

TEST_F(ShareCapture, GameOverPictureIsTheRaisedMiddleAndAShareReplacesOnlyTheFile) {
    StartGameScene({"--size", "720x1280"});
    ASSERT_FALSE(std::filesystem::exists(File()));

    // The game-over capture: written from the frame the game ended in.
    Send({{"op", "gameOver"}});
    ASSERT_TRUE(FramesUntilWritten({}, 5)) << "no game-over capture";
    const mb::render::RgbaImage frame = mb::render::Renderer::Current()->Capture();
    ASSERT_EQ(frame.width(), 720);
    ASSERT_EQ(frame.height(), 1280);
    std::optional<mb::render::RgbaImage> written = mb::render::RgbaImage::LoadPng(File().string());
    ASSERT_TRUE(written);
    EXPECT_EQ(written->width(), 720);
    EXPECT_EQ(written->height(), 894);
    EXPECT_TRUE(*written == Cut(frame, CS_UI_Share::CaptureRectFor(720, 1280, CS_UI_Share::kGameOverHeight, 45)))
        << "the picture is not the frame's rectangle raised by 45 px";
    EXPECT_TRUE(Logged(State(), "캡처가 완료되었습니다."));

    for (int i = 0; i < 400 && !Play().panel_GameOver->activeSelf(); ++i) Frames(1);
    json panels = State()["panels"];
    ASSERT_TRUE(panels["gameOver"]);
    EXPECT_FALSE(panels["main"]);
    EXPECT_EQ(panels["screenshot"], json({{"width", 720}, {"height", 894}}));

    // The share: a taller, centred capture into the same file, then the share sheet.
    const auto gameOverWrite = std::filesystem::last_write_time(File());
    Click("Click_Share");
    ASSERT_TRUE(FramesUntilWritten(gameOverWrite, 5)) << "the share wrote no capture";
    const mb::render::RgbaImage shareFrame = mb::render::Renderer::Current()->Capture();
    written = mb::render::RgbaImage::LoadPng(File().string());
    ASSERT_TRUE(written);
    EXPECT_EQ(written->width(), 720);
    EXPECT_EQ(written->height(), 1099);
    EXPECT_TRUE(*written == Cut(shareFrame, CS_UI_Share::CaptureRectFor(720, 1280, CS_UI_Share::kShareHeight, 0)));
    json state = State();
    EXPECT_EQ(state["panels"]["screenshot"], json({{"width", 720}, {"height", 894}})) << "the panel keeps the game-over picture";
    ASSERT_EQ(state["shares"].size(), 1u);
    EXPECT_EQ(state["shares"][0], json({{"file", File().string()}, {"mimeType", "image/*"}, {"message", kInvite}, {"title", "Share By Mirthwell"}}));

    // Each press captures and shares on its own.
    Click("Click_Share");
    Click("Click_Share");
    Frames(2);
    EXPECT_EQ(State()["shares"].size(), 3u);
}

TEST_F(ShareCapture, AShareThatCannotBeWrittenSharesNothing) {
    StartGameScene();
    ASSERT_TRUE(EndGameOnPanel());
    State();   // the game-over capture's lines
    std::filesystem::remove(File());
    std::filesystem::create_directories(File());   // a folder where the file goes
    Click("Click_Share");
    Frames(2);
    const json state = State();
    EXPECT_TRUE(state["shares"].empty()) << "a stale or missing picture was shared";
    EXPECT_FALSE(Logged(state, "캡처가 완료되었습니다."));
}

} // namespace
