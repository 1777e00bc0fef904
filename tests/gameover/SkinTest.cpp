// The skins: which names build which face tables, and the play screen's toggle re-dressing every
// shown piece and the screen during a game while saving the chosen skin.
#include "tests/gameover/GameOverBoard.h"

#include "Script/CS_GameInstance.h"
#include "Script/CS_SkinController.h"
#include "Script/Game/CS_Bubble.h"
#include "scenes/GameUi.h"
#include "scenes/art/Art.h"
#include "platform/engine/Object.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"

using nlohmann::json;

namespace {

using Skins = GameOverBoard;

// The faces the master scene hands to the skin controller.
mb::art::SpritePtr ArtFace(int skin, int level, int face) { return SizedPieceFace(skin, level, face); }

// Each row rebuilds the tables on the same controller. "Cat" comes first, so the default rows
// after it also show that a later call replaces the cat faces instead of keeping them. The match
// is exact: "cat", " Cat" and "Cat " differ only in case or a space and still give the default
// faces.
TEST_F(Skins, OnlyTheExactNameCatBuildsTheCatFaces) {
    CS_SkinController& skins = *CS_SkinController::instance;
    struct Row {
        const char* name;
        int skin;
    };
    for (const Row& row : std::vector<Row>{{"Cat", mb::art::kSkinCat}, {"", mb::art::kSkinDefault},
                                           {"Christmas", mb::art::kSkinDefault}, {"cat", mb::art::kSkinDefault},
                                           {" Cat", mb::art::kSkinDefault}, {"Cat ", mb::art::kSkinDefault}}) {
        SCOPED_TRACE(std::string("\"") + row.name + "\"");
        skins.ChangeSkin(row.name);
        // Fatal on a wrong size, because the loop below indexes both tables up to kLevelCount.
        ASSERT_EQ(skins.sprite_Bubble_Default.size(), static_cast<size_t>(mb::art::kLevelCount));
        for (int level = 0; level < mb::art::kLevelCount; ++level) {
            EXPECT_EQ(skins.sprite_Bubble_Default[level], ArtFace(row.skin, level, mb::art::kFaceDefault));
            EXPECT_EQ(skins.sprite_Bubble_Shocked[level], ArtFace(row.skin, level, mb::art::kFaceShocked));
        }
        EXPECT_EQ(skins.sprite_Bubble_Merged, skins.sprite_Bubble_Shocked);
    }
}

// ChangeSkin writes the whole record, so the unsaved 42 reaches the file along with it. It builds
// faces for the name it is given but does not store that name, so SkinName stays empty until a
// caller such as the toggle sets it.
TEST_F(Skins, ChangeSkinSavesTheRecordButLeavesTheSkinName) {
    Record().SkinName = "";
    Record().count_Login = 42;   // a change not saved yet
    CS_SkinController::instance->ChangeSkin("Cat");
    const json saved = SavedRecord();
    EXPECT_EQ(saved["count_Login"], 42);
    EXPECT_EQ(saved["SkinName"], "");
}

TEST_F(Skins, TheToggleDuringAGameRedressesEveryShownPieceAndSavesTheSkin) {
    Record().SkinName = "";
    // Brings the screen in line with the emptied name, so the first toggle starts from the default
    // skin and must go to "Cat".
    Play().ApplySkin();
    const std::vector<int> levels = {0, 3, 5, 10};
    std::vector<CS_Bubble*> pieces;
    // The x positions come out as -3, -1, 1 and 3, two units apart.
    for (size_t i = 0; i < levels.size(); ++i)
        pieces.push_back(Place(static_cast<int>(i), levels[i], {-3.0f + 2.0f * static_cast<float>(i), -4}, false, false));
    DealHeldAndNext(10, 11);
    pieces.push_back(Play().CurrentBubble);
    pieces.push_back(Play().nextBubble);
    CS_Bubble* hidden = Play().pool_Bubble[20];
    // Taken before any toggle, so both steps compare against the same original face.
    const mb::art::SpritePtr hiddenFace = hidden->sr_Main->sprite;
    std::vector<mb::Vec3> places;
    for (CS_Bubble* piece : pieces) places.push_back(piece->gameObject()->position());

    // If the two skins shared a face, the comparisons below would pass without any re-dressing.
    ASSERT_NE(ArtFace(mb::art::kSkinCat, 0, 0), ArtFace(mb::art::kSkinDefault, 0, 0));
    struct Step {
        const char* saved;
        int skin;
    };
    // The steps build on each other: the first toggle goes from "" to "Cat", the second back to
    // "". The default skin is saved as an empty name.
    for (const Step& step : std::vector<Step>{{"Cat", mb::art::kSkinCat}, {"", mb::art::kSkinDefault}}) {
        SCOPED_TRACE(step.saved);
        Play().Click_SkinToggle();
        EXPECT_EQ(Record().SkinName, step.saved);
        EXPECT_EQ(SavedRecord()["SkinName"], step.saved);
        for (size_t i = 0; i < pieces.size(); ++i) {
            // The expected face follows the piece's own level, so a toggle that mixed up levels
            // would fail here.
            const int level = pieces[i]->myNumber;
            EXPECT_EQ(pieces[i]->sr_Main->sprite, ArtFace(step.skin, level, mb::art::kFaceDefault)) << "piece " << i;
            EXPECT_EQ(pieces[i]->sprite_Shocked, ArtFace(step.skin, level, mb::art::kFaceShocked));
            EXPECT_EQ(pieces[i]->sprite_Merged, pieces[i]->sprite_Shocked);
            EXPECT_EQ(pieces[i]->gameObject()->position(), places[i]) << "pieces stay where they are";
        }
        EXPECT_EQ(Play().image_NextBubble->sprite, Play().nextBubble->sr_Main->sprite);
        const bool cat = step.skin == mb::art::kSkinCat;
        EXPECT_EQ(Play().go_SkinToggle_0->activeSelf(), !cat);
        EXPECT_EQ(Play().go_SkinToggle_1->activeSelf(), cat);
        EXPECT_EQ(Play().go_Floor[0]->activeSelf(), !cat);
        EXPECT_EQ(Play().go_Floor[1]->activeSelf(), cat);
        EXPECT_EQ(Play().sr_Bg->sprite, Play().sprites_Bg[cat ? 1 : 0]);
        EXPECT_EQ(Play().sr_Bg->color, Play().colors_Bg[cat ? 1 : 0]);
        EXPECT_EQ(Play().sr_CircleOfEvolution->sprite, Play().sprite_CircleOfEvolution[cat ? 1 : 0]);
        EXPECT_EQ(hidden->sr_Main->sprite, hiddenFace) << "a hidden pool entry takes its faces when dealt";
    }
}

// Two different tests of the name meet here. The button and floor treat two spaces as blank, like
// "", while the toggle goes to "Cat" only from the truly empty name. So "  " and "Christmas" both
// become "" first, and a second press would be needed to reach the cat skin.
TEST_F(Skins, ABlankNameCountsAsDefaultAndTheNextToggleClearsIt) {
    struct Row {
        const char* stored;
        bool blank;
        const char* afterToggle;
    };
    for (const Row& row : std::vector<Row>{{"  ", true, ""}, {"Christmas", false, ""}, {"", true, "Cat"}}) {
        SCOPED_TRACE(std::string("\"") + row.stored + "\"");
        Record().SkinName = row.stored;
        Play().ApplySkin();
        EXPECT_EQ(Play().go_SkinToggle_0->activeSelf(), row.blank);
        EXPECT_EQ(Play().go_Floor[0]->activeSelf(), row.blank);
        // With "Christmas" the default floor is hidden, yet the background and faces remain the
        // default ones, since those depend on the exact name "Cat".
        EXPECT_EQ(Play().sr_Bg->sprite, Play().sprites_Bg[0]) << "only \"Cat\" shows the cat background";
        EXPECT_EQ(CS_SkinController::instance->sprite_Bubble_Default[0], ArtFace(mb::art::kSkinDefault, 0, 0));
        Play().Click_SkinToggle();
        EXPECT_EQ(Record().SkinName, row.afterToggle);
    }
}

TEST_F(Skins, TheGameSceneStartDressesThePlayScreenForTheSavedSkin) {
    // The board loaded with the record's skin applied; its shared sprites and music come from the
    // skin controller.
    const CS_SkinController& skins = *CS_SkinController::instance;
    EXPECT_EQ(Play().image_BestScore_Bg->sprite, skins.skin_Game_BestScore_Bg);
    EXPECT_EQ(Play().image_NextFruit_Bg->sprite, skins.skin_Game_NextFruit_Bg);
    EXPECT_EQ(Play().image_Pause_Button_Sunset->sprite, skins.skin_Game_Button_Pause_Default);
    EXPECT_EQ(Play().bgm_InGamePlay, skins.bgm_Pahse_1_Default);
    EXPECT_EQ(Play().bgm_InGamePlay_Crisis, skins.bgm_Pahse_2_Default);
    // Without this, the music comparison above would also hold for two empty values.
    EXPECT_TRUE(skins.bgm_Pahse_1_Default);
    EXPECT_TRUE(Play().go_SkinToggle_0->activeSelf());
}

} // namespace
