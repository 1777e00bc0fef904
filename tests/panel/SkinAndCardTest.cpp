// The skin toggle and the level chart on the real play screen, the game-over card's bars, banner
// and record views, and where all of them sit at the three window shapes we ship for.
#include "tests/panel/PanelScene.h"

#include "Script/CS_FirebaseController.h"
#include "Script/CS_GameInstance.h"
#include "Script/Game/CS_Bubble.h"
#include "Script/Game/CS_DifficultyController.h"
#include "Script/UI/CS_UI_GameOver.h"
#include "Script/UI/InGame/CS_UI_NewRecord.h"
#include "platform/device/Device.h"
#include "platform/engine/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/RgbaImage.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scenes/GameUi.h"

#include <fstream>

using nlohmann::json;

namespace {

// Runs the real game scene, pushes it into a state, and compares what State() reports as JSON with
// the live objects behind Play(). The fixture's two helpers read the save file back and check that
// the pieces on screen match a skin. The geometry helpers turn UI elements and world sprites into
// rectangles in the same screen pixels, so a chart drawn in the world can be compared with a
// button. Tests that start the scene more than once call Stop() before the next start, and whether
// they also delete the folder decides if the saved record carries over.
class SkinAndCard : public PanelScene {
protected:
    // The file is opened afresh on every call, so a caller sees what the game has written up to
    // that moment. A missing or empty file makes the parse throw, which fails the test.
    nlohmann::json SavedRecord() { return json::parse(std::ifstream(folder / "UserData_Common.json")); }
    /// Every shown piece wears the faces of `skin` for its level.
    void ExpectFaces(int skin) {
        // Counts the pieces compared, because a pool with nothing active would otherwise pass
        // without a single check.
        int checked = 0;
        for (CS_Bubble* bubble : Play().pool_Bubble) {
            if (!bubble->gameObject()->activeSelf()) continue;
            EXPECT_EQ(bubble->sr_Main->sprite, SizedPieceFace(skin, bubble->myNumber, 0)) << "level " << bubble->myNumber;
            ++checked;
        }
        EXPECT_GE(checked, 2) << "the held and the next piece at least";
        // A failed ASSERT leaves only this helper, not the calling test; it is here to keep the
        // next line from dereferencing null.
        ASSERT_NE(Play().nextBubble, nullptr);
        EXPECT_EQ(Play().image_NextBubble->sprite, SizedPieceFace(skin, Play().nextBubble->myNumber, 0));
    }
};

mb::Rect RectOf(const mb::engine::Object* o) { return o->GetComponent<mb::ui::RectTransform>()->screenRect(); }

// A world sprite's rect on screen (centred pivot).
mb::Rect WorldRect(const mb::render::SpriteRenderer* sr, const mb::render::Camera& camera) {
    const mb::Vec3 at = sr->gameObject()->position();
    const mb::Vec3 scale = sr->gameObject()->lossyScale();
    // Half the size after scaling: a sprite of 2 by 4 world units at scale 0.5 gives {0.5, 1}.
    // Rotation is not taken into account, so this fits upright sprites only.
    const mb::Vec2 half = {sr->sprite->worldSize().x * scale.x / 2, sr->sprite->worldSize().y * scale.y / 2};
    const mb::Vec3 a = camera.WorldToScreenPoint({at.x - half.x, at.y + half.y, 0});
    const mb::Vec3 b = camera.WorldToScreenPoint({at.x + half.x, at.y - half.y, 0});
    // The two projected corners are sorted with min and abs, so width and height come out positive
    // whichever way the screen's y axis runs.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// The comparisons are strict, so rectangles that merely share an edge do not overlap: one spanning
// x 0 to 10 and one starting at 10 give 10 < 10, which is false.
bool Overlap(const mb::Rect& a, const mb::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Half a pixel of slack on each side absorbs rounding in the layout: in a window 540 wide a right
// edge at 540.4 passes and one at 540.6 fails.
bool Inside(const mb::Rect& r, float w, float h) { return r.x >= -0.5f && r.y >= -0.5f && r.x + r.w <= w + 0.5f && r.y + r.h <= h + 0.5f; }

// The toggle switches the skin whether the driver names it or a pointer presses it; the press
// goes to the toggle, not to the drag under it, so the held piece stays held.
TEST_F(SkinAndCard, TheToggleSwitchesFacesChartAndLookAndSavesTheChoice) {
    StartGameScene();
    Frames(70);   // the scene's fade from black takes presses for its 1 s
    json skin = State()["skin"];
    ASSERT_EQ(skin["name"], "");
    EXPECT_TRUE(skin["toggle0"]);
    EXPECT_FALSE(skin["toggle1"]);
    EXPECT_EQ(skin["chart"], "level_chart_default");
    ExpectFaces(0);

    // Taken before the first press and compared after each row. A press that leaked through to the
    // drag would release the held piece and change these.
    const CS_Bubble* held = Play().CurrentBubble;
    const size_t inPlay = Play().list_Active_Bubbles.size();
    struct Row {
        const char* way;
        bool byPointer;
        const char* name;
        int face;
        const char* chart;
        const char* background;
    };
    // The rows share one scene and build on each other, going from face 0 to 1, to 0, to 1. The
    // last row has to end on the cat skin, since the restart below expects to find it saved.
    const std::vector<Row> rows = {
        {"click by name", false, "Cat", 1, "level_chart_cat", "bg_cat"},
        {"pointer press", true, "", 0, "level_chart_default", "bg_day"},
        {"pointer press again", true, "Cat", 1, "level_chart_cat", "bg_cat"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.way);
        if (row.byPointer) {
            // The press lands on the centre of the rectangle the game itself reports, read again
            // for each pointer row: x 20 with width 60 gives 50.
            const json rect = State()["skin"]["toggleRect"];
            const double x = rect["x"].get<double>() + rect["w"].get<double>() / 2;
            const double y = rect["y"].get<double>() + rect["h"].get<double>() / 2;
            Send({{"op", "pointer"}, {"action", "down"}, {"x", x}, {"y", y}});
            // Lets the game see the press in a frame of its own before the release arrives.
            Frames(1);
            Send({{"op", "pointer"}, {"action", "up"}, {"x", x}, {"y", y}});
        } else {
            Click("Click_SkinToggle");
        }
        Frames(2);
        skin = State()["skin"];
        EXPECT_EQ(skin["name"], row.name);
        EXPECT_EQ(skin["toggle0"], row.face == 0);
        EXPECT_EQ(skin["toggle1"], row.face == 1);
        EXPECT_EQ(skin["chart"], row.chart);
        EXPECT_EQ(skin["background"], row.background);
        ExpectFaces(row.face);
        // Read while the scene is still running, so the choice has to be written at the toggle and
        // not only on leaving the scene.
        EXPECT_EQ(SavedRecord()["SkinName"], row.name);
        EXPECT_EQ(Play().CurrentBubble, held) << "the press dropped the held piece";
        EXPECT_EQ(Play().list_Active_Bubbles.size(), inPlay);
    }

    // The choice holds in the next game scene.
    Stop();
    // The folder is deliberately not removed between the two runs; the second scene can know the
    // choice only from the saved record.
    StartGameScene();
    skin = State()["skin"];
    EXPECT_EQ(skin["name"], "Cat");
    EXPECT_TRUE(skin["toggle1"]);
    EXPECT_EQ(skin["chart"], "level_chart_cat");
    ExpectFaces(1);
}

TEST_F(SkinAndCard, TheSunsetFadesInTheTogglesDuskLook) {
    StartGameScene();
    json skin = State()["skin"];
    EXPECT_FALSE(skin["toggleBg"]["shown"]);
    EXPECT_FALSE(skin["toggleSunset0"]["shown"]);
    Play().ChangeToSunset();
    Frames(60);   // halfway through the fade
    skin = State()["skin"];
    EXPECT_TRUE(skin["toggleBg"]["shown"]);
    EXPECT_TRUE(skin["toggleSunset0"]["shown"]);
    EXPECT_NEAR(skin["toggleSunset0"]["alpha"].get<double>(), 0.5, 0.05);
    EXPECT_FALSE(skin["toggleSunset1"]["shown"]) << "the cat face's overlay hides with its face";
    // Together with the 60 frames above this makes 140, past the end of a fade of about 120, so
    // the alpha must have reached 1 and stayed there.
    Frames(80);
    skin = State()["skin"];
    EXPECT_FLOAT_EQ(skin["toggleBg"]["alpha"].get<float>(), 1);
    EXPECT_FLOAT_EQ(skin["toggleSunset0"]["alpha"].get<float>(), 1);
    EXPECT_EQ(skin["toggleSunset0"]["sprite"], "button_skin_default_sunset");
}

// Each window shape: the new widgets inside the window, clear of the box, the score, the next
// piece, the other buttons and each other; on the game-over panel the bars inside the card and
// the banner under it.
TEST_F(SkinAndCard, NewWidgetsSitInsideTheWindowAndClearOfEachOther) {
    // The text is what the game is started with and the numbers are the bounds for Inside, so the
    // two must agree in each row. The first two have the same 9:16 shape at different scale; the
    // third is landscape.
    const struct {
        const char* size;
        float w, h;
    } sizes[] = {{"540x960", 540, 960}, {"1080x1920", 1080, 1920}, {"1280x720", 1280, 720}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.size);
        StartGameScene({"--size", size.size});
        // Belongs to the scene started in this pass, so it has to be fetched after StartGameScene
        // and must not be used after Stop. The rectangles below are copies and stay valid.
        const mb::render::Camera& camera = *Play().mainCamera;
        const mb::Rect toggle = RectOf(Find("Click_SkinToggle"));
        // Measured apart from the toggle because a child's rectangle may reach beyond its
        // parent's.
        const mb::Rect toggleCaption = RectOf(Find("Click_SkinToggle")->FindChild("caption"));
        const mb::Rect chart = WorldRect(Play().sr_CircleOfEvolution, camera);
        const mb::Rect box = WorldRect(Play().sr_BoxFrame, camera);
        const mb::Rect floor = WorldRect(Play().go_Floor[0]->GetComponent<mb::render::SpriteRenderer>(), camera);
        for (const mb::Rect& r : {toggle, toggleCaption, chart}) EXPECT_TRUE(Inside(r, size.w, size.h));
        const std::vector<std::pair<const char*, mb::Rect>> others = {
            {"box", box},
            {"score", RectOf(Play().text_Score->gameObject())},
            {"next piece", RectOf(Play().image_NextFruit_Bg->gameObject())},
            {"next caption", RectOf(Play().tmp_NextFruit_Next->gameObject())},
            {"pause", RectOf(Find("Click_PauseButton"))},
            {"ranking", RectOf(Find("Click_OpenRanking"))},
            {"best", RectOf(Play().image_BestScore_Bg->gameObject())},
        };
        for (const auto& [name, r] : others) {
            EXPECT_FALSE(Overlap(toggle, r)) << "the toggle covers the " << name;
            EXPECT_FALSE(Overlap(toggleCaption, r)) << "the toggle's caption covers the " << name << " (caption bottom "
                                                     << toggleCaption.y + toggleCaption.h << ", its top " << r.y << ")";
            EXPECT_FALSE(Overlap(chart, r)) << "the chart covers the " << name;
        }
        EXPECT_FALSE(Overlap(chart, floor)) << "the chart covers the floor";
        EXPECT_FALSE(Overlap(chart, toggle));

        ASSERT_TRUE(EndGameOnPanel());
        Frames(1);
        const json panel = State()["gameOverPanel"];
        auto rect = [](const json& j) { return mb::Rect{j["x"], j["y"], j["w"], j["h"]}; };
        const mb::Rect card = rect(panel["cardRect"]), banner = rect(panel["bannerRect"]);
        const mb::Rect barLast = rect(panel["barLast"]), barCurrent = rect(panel["barCurrent"]);
        for (const mb::Rect& r : {card, banner}) EXPECT_TRUE(Inside(r, size.w, size.h));
        EXPECT_FALSE(Overlap(card, banner));
        EXPECT_FALSE(Overlap(barLast, barCurrent));
        // Containment in the card is exact here, without the half pixel that Inside allows at the
        // window's edge.
        for (const mb::Rect& bar : {barLast, barCurrent}) {
            EXPECT_TRUE(bar.x >= card.x && bar.x + bar.w <= card.x + card.w && bar.y >= card.y && bar.y + bar.h <= card.y + card.h);
            for (const char* name : {"text_Score", "text_HighScore", "text_BeatUserPercent", "go_Button_Retry_Wide", "Click_Share"})
                EXPECT_FALSE(Overlap(bar, RectOf(Find(name)))) << "a bar covers " << name;
        }
        Stop();
        // Removes what this run saved, so the next window size does not start from its record. It
        // comes after Stop, when the scene no longer uses the folder.
        std::filesystem::remove_all(folder);
    }
}

// How far along a bar's middle row its fill reaches, as a share of its width: the fills are
// warm (much more red than blue), the track is a pale cream.
float FillShare(const mb::render::RgbaImage& shot, const json& bar) {
    const int y = static_cast<int>(bar["y"].get<float>() + bar["h"].get<float>() / 2);
    const int x0 = static_cast<int>(bar["x"].get<float>()), w = static_cast<int>(bar["w"].get<float>());
    int warm = 0;
    // Counts warm pixels wherever they lie on the row, without requiring them to be contiguous:
    // 150 warm ones in a bar 200 wide give 0.75. The bar must be at least one pixel wide, as w is
    // the divisor.
    for (int x = x0; x < x0 + w; ++x) {
        const mb::render::Rgba8 p = shot.At(x, y);
        // Red 240 with blue 100 differs by 140 and counts as fill; red 250 with blue 220 differs
        // by 30 and counts as track.
        if (p.r - p.b > 90) ++warm;
    }
    return static_cast<float>(warm) / static_cast<float>(w);
}

TEST_F(SkinAndCard, TheBarsAndTheBannerAreDrawnAndFollowTheValues) {
    StartGameScene();
    CS_FirebaseController& backend = *CS_FirebaseController::FirebaseController;
    // Both bars are measured against the top score of 1000. The best bar takes the larger of the
    // old best and this game, so 250 and 750 give 750 / 1000 = 0.75, the same as the current bar.
    // The values are set before the panel opens, which is when it shows them.
    backend.Top1ScoreAtPlayStart = 1000;
    backend.ScoreAtPlayStart.Score = 250;
    Play().Score = 750;
    ASSERT_TRUE(EndGameOnPanel());
    Frames(1);
    const json panel = State()["gameOverPanel"];
    EXPECT_FLOAT_EQ(panel["barLast"]["value"].get<float>(), 0.75f) << "a new best fills the best bar with this game";
    EXPECT_FLOAT_EQ(panel["barCurrent"]["value"].get<float>(), 0.75f);

    // Now a lower score than the best: the bars part.
    Play().panel_GameOver->SetActive(false);
    backend.ScoreAtPlayStart.Score = 750;
    Play().Score = 250;
    Play().GameOver_AfterNewRecordCheck();
    Frames(1);
    const std::string path = (folder / "card.png").string();
    ASSERT_TRUE(Send({{"op", "screenshot"}, {"path", path}})["ok"]);
    const auto shot = mb::render::RgbaImage::LoadPng(path);
    ASSERT_TRUE(shot);
    const json state = State()["gameOverPanel"];
    EXPECT_NEAR(FillShare(*shot, state["barLast"]), 0.75f, 0.05f);
    EXPECT_NEAR(FillShare(*shot, state["barCurrent"]), 0.25f, 0.05f);

    // The bar's track differs from the card around it.
    const json last = state["barLast"];
    // Nine tenths along the bar lies beyond its 0.75 fill, so this column shows bare track. The
    // card is sampled in the same column, six pixels above the bar's top edge.
    const int trackX = static_cast<int>(last["x"].get<float>() + last["w"].get<float>() * 0.9f);
    const int midY = static_cast<int>(last["y"].get<float>() + last["h"].get<float>() / 2);
    const mb::render::Rgba8 track = shot->At(trackX, midY), card = shot->At(trackX, static_cast<int>(last["y"].get<float>()) - 6);
    // Sums the differences of the three channels: 10, 5 and 10 make 25 and pass.
    EXPECT_GT(std::abs(track.r - card.r) + std::abs(track.g - card.g) + std::abs(track.b - card.b), 20);

    // The banner: most of its pixels are its own blues, not the dimmed screen behind the panel.
    const json banner = state["bannerRect"];
    int blue = 0, total = 0;
    // Samples every third pixel both ways and stays four pixels clear of the edges. A banner too
    // small to give a sample would divide 0 by 0, and the comparison with NaN fails the test.
    for (int y = static_cast<int>(banner["y"].get<float>()) + 4; y < static_cast<int>(banner["y"].get<float>() + banner["h"].get<float>()) - 4; y += 3)
        for (int x = static_cast<int>(banner["x"].get<float>()) + 4; x < static_cast<int>(banner["x"].get<float>() + banner["w"].get<float>()) - 4; x += 3) {
            const mb::render::Rgba8 p = shot->At(x, y);
            // The condition adds 1 or 0. Red 60 with blue 220 counts, since 220 is above both 100
            // and 150.
            blue += p.b > p.r + 40 && p.b > 150;
            ++total;
        }
    EXPECT_GT(static_cast<float>(blue) / static_cast<float>(total), 0.5f);
}

TEST_F(SkinAndCard, TheBannerPressOpensTheSettingsLink) {
    StartGameScene();
    ASSERT_TRUE(EndGameOnPanel());
    // The cast gives null if the device holds another kind of opener, and the ASSERT then stops
    // the test before it is used.
    auto* opener = dynamic_cast<mb::device::RecordingUrlOpener*>(&mb::device::Device::Current().GetUrlOpener());
    ASSERT_NE(opener, nullptr);
    // Comparing with the earlier count proves that one press makes exactly one call, whatever was
    // opened before.
    const size_t before = opener->Calls().size();
    Click("Click_Banner");
    Frames(1);
    ASSERT_EQ(opener->Calls().size(), before + 1);
    EXPECT_EQ(opener->Calls().back(), kPromo);
}

TEST_F(SkinAndCard, ANewBestShowsTheRecordViewAndALowerScoreTheScoreTitle) {
    struct Row {
        const char* name;
        int score, best;
        bool newRecord;
    };
    // The third row fixes the boundary: equalling the best is not a new record, only exceeding it
    // is.
    const std::vector<Row> rows = {{"a new best", 800, 500, true}, {"a lower score", 300, 500, false}, {"the same score", 500, 500, false}};
    StartGameScene();
    ASSERT_TRUE(EndGameOnPanel());
    CS_FirebaseController& backend = *CS_FirebaseController::FirebaseController;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Hidden first, so that what is reported afterwards comes from this row's call and not
        // from the row before.
        Play().panel_GameOver->SetActive(false);
        backend.Top1ScoreAtPlayStart = 1000;
        backend.ScoreAtPlayStart.Score = row.best;
        Play().Score = row.score;
        Play().GameOver_AfterNewRecordCheck();
        Frames(1);
        const json panel = State()["gameOverPanel"];
        EXPECT_EQ(panel["newRecord"], row.newRecord);
        EXPECT_EQ(panel["scoreTitle"], !row.newRecord);
        // The missed-record panel is hidden from its creation, and nothing shows it.
        EXPECT_EQ(panel["newRecordFail"], false);
    }
}

TEST_F(SkinAndCard, TheRecordLabelsShowRanksOneBased) {
    StartGameScene();
    EXPECT_NE(Play().gameObject()->GetComponent<CS_DifficultyController>(), nullptr);
    CS_UI_NewRecord& view = *Play().uI_NewRecord;
    const struct {
        int rankCurrent, scoreCurrent, rankLast, scoreLast;
        const char *textRankCurrent, *textRankLast;
    } rows[] = {{0, 1200, 4, 900, "1", "5"}, {-1, 0, -7, 35, "----", "----"}, {9, 5, 2147483647, 1, "10", "2147483647"}};
    for (const auto& row : rows) {
        view.Refresh(row.rankCurrent, row.scoreCurrent, row.rankLast, row.scoreLast);
        EXPECT_EQ(view.text_Current_Rank->text, row.textRankCurrent);
        EXPECT_EQ(view.text_Last_Rank->text, row.textRankLast);
        EXPECT_EQ(view.text_Current_Score->text, std::to_string(row.scoreCurrent));
        EXPECT_EQ(view.text_Last_Score->text, std::to_string(row.scoreLast));
    }
}

TEST_F(SkinAndCard, ARatePopupAnswerOtherThanLaterMarksTheGameReviewed) {
    using Result = CS_PlayController::RatePopupResult;
    const struct {
        const char* name;
        Result result;
        bool reviewed;
    } rows[] = {{"later", Result::Postponed, false}, {"declined", Result::Declined, true}, {"rated", Result::Rated, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StartGameScene();
        State();
        Play().PopupClosed(row.result, row.name);
        EXPECT_TRUE(Logged(State(), std::string("PopupClosed : ") + row.name));
        // The fallback makes a record without the key count as not reviewed, so the "later" row
        // holds whether the key is absent or false.
        EXPECT_EQ(SavedRecord().value("AppReviewed", false), row.reviewed);
        Stop();
        // Without this the mark saved by "declined" would still be there for "rated", which would
        // then pass without setting anything.
        std::filesystem::remove_all(folder);
    }
}

} // namespace
