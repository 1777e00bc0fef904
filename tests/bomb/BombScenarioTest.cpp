// The bomb item on the real game scene, driven through the headless driver: the bomb button and
// its pages, the pick with its pulse, the selection, the explosion and what it spends, the last
// bomb, a selection whose piece merges away, game over with a page open, and the whole road with
// the pointer as a player takes it. Boards are a few pieces placed with the driver's "place".
#include "tests/scenarios/DriverFixture.h"

#include "Script/Game/CS_Bubble.h"
#include "Script/Game/CS_Eff_MergeBubble.h"
#include "Script/Game/CS_PlayController.h"
#include "Script/UI/InGame/CS_UI_UseItem.h"
#include "platform/engine/Engine.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/sdk/EventLog.h"
#include "scenes/sound/SoundBank.h"

#include <algorithm>
#include <cmath>
#include <string>

using nlohmann::json;

namespace {

class BombScenario : public DriverFixture {
protected:
    /// Boots into the game scene and presses the start button; a held piece is dealt.
    void StartGame(const std::string& size = "180x320") {
        Start({"--size", size});
        for (int i = 0; i < 400 && !Controller(); ++i) Frames(1);
        ASSERT_NE(Controller(), nullptr) << "the game scene never loaded";
        Frames(70);   // past the fade from black
        ASSERT_NE(Item(), nullptr) << "the item controller never started";
        Send({{"op", "click"}, {"name", "Click_StartButton"}});
        Frames(30);
        ASSERT_NE(Controller()->CurrentBubble, nullptr);
    }
    static CS_PlayController* Controller() { return CS_PlayController::PlayController.get(); }
    static CS_UI_UseItem* Item() { return CS_UI_UseItem::instance.get(); }
    static CS_Bubble* Piece(int index) { return Controller()->pool_Bubble[static_cast<size_t>(index)]; }

    int Place(int level, float x, float y) {
        return Send({{"op", "place"}, {"level", level}, {"x", x}, {"y", y}}).value("index", -1);
    }
    /// A settled row of pieces on the floor with a level-3 target in the middle, and a level-10
    /// piece resting on top of them unless `withTop` is false.
    void Board(bool withTop = true) {
        left = Place(1, -3.6f, -5.8f);
        target = Place(3, 0, -5.5f);
        right = Place(1, 3.6f, -5.8f);
        if (withTop) top = Place(10, 0, 1.5f);
        Frames(90);
    }
    void Bombs(int count, bool added = false) { Send({{"op", "bomb"}, {"count", count}, {"added", added}}); }
    void ClickName(const char* name) {
        Send({{"op", "click"}, {"name", name}});
        Frames(1);
    }
    void Press(float x, float y) {
        Send({{"op", "pointer"}, {"action", "down"}, {"x", x}, {"y", y}});
        Frames(1);
        Send({{"op", "pointer"}, {"action", "up"}, {"x", x}, {"y", y}});
        Frames(1);
    }
    void PressRect(const json& r) { Press(r["x"].get<float>() + r["w"].get<float>() / 2, r["y"].get<float>() + r["h"].get<float>() / 2); }
    /// Presses on a piece in play where the screen shows it.
    void PressPiece(int index) {
        const json bomb = Bomb();
        for (const json& p : bomb["inPlay"])
            if (p["index"] == index) return Press(p["screenX"].get<float>(), p["screenY"].get<float>());
        ADD_FAILURE() << "piece " << index << " is not in play: " << bomb.dump();
    }
    json Bomb() { return State()["bomb"]; }
    static json InPlay(const json& bomb, int index) {
        for (const json& p : bomb["inPlay"])
            if (p["index"] == index) return p;
        return nullptr;
    }
    static float Blend(const CS_Bubble* b) { return b->sr_Main->drawMaterial().GetFloat(CS_UI_UseItem::kHitEffectBlend); }
    int CountLogs(const std::string& text) {
        int n = 0;
        const json state = State();   // the range below must not refer into a temporary
        for (const json& line : state["log"])
            if (line["text"] == text) ++n;
        return n;
    }
    /// The play controls and the drag surface as the panels section reports them.
    std::pair<bool, bool> InputAndMain() {
        const json panels = State()["panels"];
        return {panels["input"].get<bool>(), panels["main"].get<bool>()};
    }

    int left = -1, target = -1, right = -1, top = -1;
};

// ---- the pages ------------------------------------------------------------------------------

TEST_F(BombScenario, TheBombButtonDoesNothingBeforeTheFirstDrop) {
    StartGame();
    ASSERT_TRUE(Controller()->list_Active_Bubbles.empty());
    ClickName("go_UseItemButton");
    const json bomb = Bomb();
    for (const char* page : {"item", "selectBlock", "useItem", "bgGradient", "bgFlat"}) EXPECT_EQ(bomb["pages"][page], false) << page;
    EXPECT_EQ(InputAndMain(), std::make_pair(true, true)) << "dragging stays possible";
    EXPECT_EQ(bomb["Bomb"], 0);
    EXPECT_EQ(bomb["bomb_Added"], false);
    EXPECT_EQ(bomb["addMark"], false);
    EXPECT_EQ(bomb["badges"], json::array({nullptr, nullptr})) << "no badge shows with no bomb";
}

TEST_F(BombScenario, TheButtonOpensTheGetABombPageWithNoBombAndThePickPageWithOne) {
    struct Case {
        int bombs;
        const char* page;
        const char* background;
    };
    for (const Case& c : {Case{0, "item", "bgFlat"}, Case{1, "selectBlock", "bgGradient"}, Case{3, "selectBlock", "bgGradient"}}) {
        SCOPED_TRACE(c.bombs);
        StartGame();
        Board();
        Bombs(c.bombs);
        ClickName("go_UseItemButton");
        json bomb = Bomb();
        for (const char* page : {"item", "selectBlock", "useItem", "bgGradient", "bgFlat"})
            EXPECT_EQ(bomb["pages"][page], page == std::string(c.page) || page == std::string(c.background)) << page;
        EXPECT_EQ(InputAndMain(), std::make_pair(false, false)) << "no drag and no play controls under a page";

        // Game time goes on under the page: a piece dropped from above still falls.
        const int falling = Place(0, 4, 3);
        const float y0 = Piece(falling)->gameObject()->position().y;
        Frames(20);
        EXPECT_LT(Piece(falling)->gameObject()->position().y, y0 - 0.2f);

        ClickName("Close_ItemPage");
        bomb = Bomb();
        for (const char* page : {"item", "selectBlock", "useItem", "bgGradient", "bgFlat"}) EXPECT_EQ(bomb["pages"][page], false) << page;
        EXPECT_EQ(InputAndMain(), std::make_pair(true, true));
        EXPECT_EQ(bomb["Bomb"], c.bombs) << "closing spends nothing";
        Stop();
    }
}

TEST_F(BombScenario, TheRewardOpensThePickPageFromTheGetABombPage) {
    // What the "UseBomb" continuation does: the bomb, the flag, the badges, then the pick page.
    StartGame();
    Board();
    ClickName("go_UseItemButton");
    ASSERT_EQ(Bomb()["pages"]["item"], true);
    Controller()->Bomb = 1;
    Controller()->bomb_Added = true;
    Item()->RefreshAllBombCountNum();
    Item()->Open_SelectBlock_AfterAds();
    Item()->go_AddMark->SetActive(false);
    Frames(1);
    const json bomb = Bomb();
    EXPECT_EQ(bomb["pages"]["selectBlock"], true);
    EXPECT_EQ(bomb["pages"]["bgGradient"], true);
    EXPECT_EQ(bomb["pages"]["item"], false);
    EXPECT_EQ(bomb["pages"]["bgFlat"], false);
    EXPECT_EQ(bomb["badges"], json::array({"x1", "x1"}));
    EXPECT_EQ(InputAndMain(), std::make_pair(false, false)) << "the play controls stay hidden from the get-a-bomb page";
}

// ---- the pick -------------------------------------------------------------------------------

TEST_F(BombScenario, ThePickPulsesEveryPieceButTheHeldTheNextAndLevelTen) {
    StartGame();
    Board();
    // A level-10 piece keeps whatever highlight it had.
    Piece(top)->sr_Main->material().SetFloat(CS_UI_UseItem::kHitEffectBlend, 0.2f);
    Bombs(1);
    ClickName("go_UseItemButton");
    float low = 1, high = 0;
    for (int i = 0; i < 100; ++i) {   // more than a whole period of about 1.57 s
        Frames(1);
        const json state = State();
        const double t = state["clock"].get<double>();
        const float b = static_cast<float>((std::sin(4 * t) + 1) * 0.25);
        for (int index : {left, target, right}) {
            const json p = InPlay(state["bomb"], index);
            ASSERT_EQ(p["material"], "default");
            ASSERT_NEAR(p["blend"].get<float>(), b, 1e-4f) << "frame " << i;
        }
        low = std::min(low, b);
        high = std::max(high, b);
        ASSERT_FLOAT_EQ(Blend(Piece(top)), 0.2f) << "level 10 never pulses";
        ASSERT_FLOAT_EQ(Blend(Controller()->CurrentBubble), 0) << "the held piece never pulses";
        ASSERT_FLOAT_EQ(Blend(Controller()->nextBubble), 0) << "the next piece never pulses";
    }
    EXPECT_LT(low, 0.02f);
    EXPECT_GT(high, 0.48f);
}

TEST_F(BombScenario, APressSelectsOnlyAPieceInTheBox) {
    StartGame("540x960");
    Board();
    Bombs(1);
    ClickName("go_UseItemButton");

    // Presses that choose nothing: empty space in the box, a wall, the level-10 piece, and
    // (by call: the held piece is a trigger the press never reaches) the held and the next piece.
    Press(400, 300);
    Press(30, 500);
    PressPiece(top);
    Item()->SelectBubble(Controller()->CurrentBubble);
    Item()->SelectBubble(Controller()->nextBubble);
    Frames(1);
    json bomb = Bomb();
    EXPECT_EQ(bomb["selected"], nullptr);
    EXPECT_EQ(bomb["pages"]["selectBlock"], true);
    EXPECT_EQ(bomb["pages"]["useItem"], false);

    // A press on the target chooses it: shocked, on the selected material, and the use page.
    PressPiece(target);
    bomb = Bomb();
    EXPECT_EQ(bomb["selected"], target);
    EXPECT_EQ(bomb["pages"]["useItem"], true);
    EXPECT_EQ(bomb["pages"]["selectBlock"], false);
    EXPECT_EQ(bomb["pages"]["bgGradient"], true) << "the gradient stays behind the use page";
    EXPECT_EQ(InPlay(bomb, target)["material"], "selected");
    EXPECT_EQ(Piece(target)->FaceShown(), 1);
    for (int index : {left, right, top}) {
        EXPECT_EQ(InPlay(bomb, index)["material"], "default") << index;
        EXPECT_EQ(InPlay(bomb, index)["blend"], 0) << index;
    }

    // The use pulse runs on the chosen piece only, and its face holds while the page shows.
    float high = 0;
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        const json state = State();
        const double t = state["clock"].get<double>();
        ASSERT_NEAR(InPlay(state["bomb"], target)["blend"].get<float>(), (std::sin(8 * t) + 1) * 0.15, 1e-4);
        high = std::max(high, InPlay(state["bomb"], target)["blend"].get<float>());
    }
    EXPECT_GT(high, 0.28f);
    EXPECT_EQ(Piece(target)->FaceShown(), 1) << "no face revert while the use page shows";

    // The same piece again changes nothing; another one takes the selection.
    PressPiece(target);
    EXPECT_EQ(Bomb()["selected"], target);
    PressPiece(left);
    bomb = Bomb();
    EXPECT_EQ(bomb["selected"], left);
    EXPECT_EQ(InPlay(bomb, left)["material"], "selected");
    EXPECT_EQ(InPlay(bomb, target)["material"], "default");
    EXPECT_EQ(InPlay(bomb, target)["blend"], 0);
    EXPECT_EQ(Piece(target)->FaceShown(), 0) << "the old selection gets its default face back";
    EXPECT_EQ(bomb["Bomb"], 1);
}

// ---- the explosion --------------------------------------------------------------------------

TEST_F(BombScenario, TheExplosionRemovesThePiecePushesItsNeighboursAndSpendsABomb) {
    StartGame();
    Board();
    // Neighbours close enough for the blast: one either side of the target and one above it.
    const int nearLeft = Place(0, -1.6f, -5.6f), nearRight = Place(0, 1.6f, -5.6f);
    Frames(30);
    Bombs(2);
    ClickName("go_UseItemButton");
    Item()->SelectBubble(Piece(target));
    const int score = Controller()->Score;
    const mb::Vec3 at = Piece(target)->gameObject()->position();
    State();   // clears the effects and the log so far
    ClickName("ExplodeBubble");

    const json state = State();
    const json bomb = state["bomb"];
    EXPECT_FALSE(Piece(target)->gameObject()->activeSelf()) << "the entry is back in the pool, free for the dealer";
    EXPECT_EQ(InPlay(bomb, target), nullptr);
    EXPECT_EQ(state["Score"], score) << "a bomb gives no score";
    EXPECT_EQ(bomb["Bomb"], 1);
    EXPECT_EQ(bomb["badges"], json::array({"x1", "x1"}));
    EXPECT_EQ(bomb["selected"], nullptr);
    for (const char* page : {"item", "selectBlock", "useItem", "bgGradient", "bgFlat"}) EXPECT_EQ(bomb["pages"][page], false) << page;
    EXPECT_EQ(state["panels"]["input"], true);
    EXPECT_EQ(state["panels"]["main"], true);
    EXPECT_EQ(bomb["button"], true);
    for (const json& p : bomb["inPlay"]) EXPECT_EQ(p["blend"], 0) << p.dump();

    // Pushed outward: the left ones left, the right ones right.
    auto vx = [&](int index) {
        for (const json& p : state["pieces"])
            if (p["index"] == index) return p["vx"].get<float>();
        return 0.0f;
    };
    EXPECT_LT(vx(nearLeft), -1);
    EXPECT_GT(vx(nearRight), 1);

    // The burst plays where the piece was, and the sound and the events go out once.
    const auto* burst = Item()->particle_BubbleExplode;
    ASSERT_NE(burst, nullptr);
    EXPECT_TRUE(burst->playing());
    EXPECT_NEAR(burst->gameObject()->position().x, at.x, 0.05f);
    const json effects = state["audio"]["effects"];
    EXPECT_EQ(std::count(effects.begin(), effects.end(), mb::sound::Sounds().Explosion->name()), 1);
    int logged = 0;
    for (const json& line : state["log"]) logged += line["text"] == "Log : item_explosion";
    EXPECT_EQ(logged, 1);
    // Analytics goes out through the backend's worker: wait for its line.
    auto analyticsLines = [&] {
        int n = 0;
        for (const json& line : mb::sdk::EventLog::ReadLines(folder / "analytics_events.jsonl"))
            n += line["name"] == "item_explosion" && line["params"] == json::object();
        return n;
    };
    int analytics = 0;
    for (int i = 0; i < 120 && analytics == 0; ++i) {
        Frames(1);
        analytics = analyticsLines();
    }
    int appsFlyer = 0, airbridge = 0;
    for (const json& line : mb::sdk::EventLog::ReadLines(folder / "appsflyer_events.jsonl"))
        appsFlyer += line["event"] == "item_explosion" && line["values"] == json{{"day", nullptr}};
    for (const json& line : mb::sdk::EventLog::ReadLines(folder / "airbridge_events.jsonl"))
        airbridge += line["event"] == "airbridge.spendCredits" && line["values"] == json{{"item_type", "bomb"}};
    EXPECT_EQ(analytics, 1);
    EXPECT_EQ(appsFlyer, 1);
    EXPECT_EQ(airbridge, 1);

}

TEST_F(BombScenario, TheLastBombHidesTheBadgesAndEitherTheButtonOrShowsTheAddMark) {
    struct Case {
        const char* name;
        bool videoBombTaken;
        bool buttonAfter, addMarkAfter;
    };
    const Case cases[] = {
        {"the game's video bomb spent", true, false, false},
        {"bombs only from elsewhere", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartGame();
        Board();
        Bombs(1, c.videoBombTaken);
        ClickName("go_UseItemButton");
        Item()->SelectBubble(Piece(target));
        ClickName("ExplodeBubble");
        const json bomb = Bomb();
        EXPECT_EQ(bomb["Bomb"], 0);
        EXPECT_EQ(bomb["badges"], json::array({nullptr, nullptr}));
        EXPECT_EQ(bomb["button"], c.buttonAfter);
        EXPECT_EQ(bomb["addMark"], c.addMarkAfter);
        if (c.buttonAfter) {
            // With no bomb left the button offers the video again.
            ClickName("go_UseItemButton");
            EXPECT_EQ(Bomb()["pages"]["item"], true);
        }
        Stop();
    }
}

TEST_F(BombScenario, TheFireControlWithNoBombInHandBlowsNothingUp) {
    StartGame();
    Board();
    Item()->Open_SelectBlock_AfterAds();   // with Bomb 0, as no player can
    Item()->SelectBubble(Piece(target));
    ClickName("ExplodeBubble");
    EXPECT_TRUE(Piece(target)->gameObject()->activeSelf());
    EXPECT_EQ(Controller()->Bomb, 0);
    EXPECT_EQ(Bomb()["pages"]["useItem"], true);
}

// ---- mended faults --------------------------------------------------------------------------

TEST_F(BombScenario, ASelectionIsDroppedWhenItsPieceMergesAway) {
    StartGame();
    Board(false);
    Bombs(1);
    ClickName("go_UseItemButton");
    Item()->SelectBubble(Piece(target));
    ASSERT_EQ(Bomb()["pages"]["useItem"], true);

    // A level-3 piece dropped onto the target merges with it, and the merge result is made on
    // the target's own pool entry.
    const int dropped = Place(3, 0, -3.4f);
    Controller()->currentBubbleIndex = target;
    for (int i = 0; i < 60 && Piece(dropped)->gameObject()->activeSelf(); ++i) Frames(1);
    ASSERT_FALSE(Piece(dropped)->gameObject()->activeSelf()) << "no merge";
    ASSERT_TRUE(Piece(target)->gameObject()->activeSelf());
    ASSERT_EQ(Piece(target)->myNumber, 4) << "the result took the selected piece's entry";

    json bomb = Bomb();
    EXPECT_EQ(bomb["selected"], nullptr);
    EXPECT_EQ(bomb["pages"]["useItem"], false);
    EXPECT_EQ(bomb["pages"]["selectBlock"], true) << "back to choosing";
    EXPECT_EQ(InPlay(bomb, target)["level"], 4);

    // The fire control, pressed anyway, leaves the new piece alone and keeps the bomb.
    Item()->ExplodeBubble();
    Frames(1);
    bomb = Bomb();
    EXPECT_NE(InPlay(bomb, target), nullptr);
    EXPECT_EQ(bomb["Bomb"], 1);
}

TEST_F(BombScenario, GameOverClosesTheBombPagesAndKeepsThemShut) {
    StartGame();
    Board();
    Bombs(2);
    ClickName("go_UseItemButton");
    Item()->SelectBubble(Piece(target));
    ASSERT_EQ(Bomb()["pages"]["useItem"], true);

    Send({{"op", "gameOver"}});
    Frames(2);
    json bomb = Bomb();
    for (const char* page : {"item", "selectBlock", "useItem", "bgGradient", "bgFlat"}) EXPECT_EQ(bomb["pages"][page], false) << page;
    EXPECT_EQ(bomb["selected"], nullptr);
    EXPECT_EQ(InPlay(bomb, target)["material"], "default");
    EXPECT_EQ(State()["panels"]["main"], false) << "the game-over chain hides the play controls";

    // A late reward opens nothing over the game-over screens; the fire control does nothing.
    Item()->Open_SelectBlock_AfterAds();
    Item()->Open_ItemPage();
    Item()->SelectBubble(Piece(target));
    Item()->ExplodeBubble();
    Frames(1);
    bomb = Bomb();
    for (const char* page : {"item", "selectBlock", "useItem"}) EXPECT_EQ(bomb["pages"][page], false) << page;
    EXPECT_EQ(bomb["Bomb"], 2);
    EXPECT_TRUE(Piece(target)->gameObject()->activeSelf());
}

// ---- as a player plays it -------------------------------------------------------------------

TEST_F(BombScenario, APlayerBlowsUpAPieceWithThePointer) {
    StartGame("540x960");
    Board();
    Bombs(1, true);
    PressRect(Bomb()["buttonRect"]);
    ASSERT_EQ(Bomb()["pages"]["selectBlock"], true);
    PressPiece(target);
    json bomb = Bomb();
    ASSERT_EQ(bomb["selected"], target);
    PressRect(bomb["fireRect"]);   // the fire control lies below the box: the press is no pick
    bomb = Bomb();
    EXPECT_FALSE(Piece(target)->gameObject()->activeSelf());
    EXPECT_EQ(bomb["Bomb"], 0);
    EXPECT_EQ(bomb["button"], false) << "the game's one video bomb is spent";
    EXPECT_EQ(bomb["pages"]["useItem"], false);

    // Dragging works again: the held piece follows the pointer and drops.
    const CS_Bubble* held = Controller()->CurrentBubble;
    ASSERT_NE(held, nullptr);
    Send({{"op", "pointer"}, {"action", "down"}, {"x", 400}, {"y", 500}});
    Frames(2);
    Send({{"op", "pointer"}, {"action", "up"}, {"x", 400}, {"y", 500}});
    Frames(2);
    EXPECT_NE(std::find(Controller()->list_Active_Bubbles.begin(), Controller()->list_Active_Bubbles.end(), held),
              Controller()->list_Active_Bubbles.end());
}

TEST_F(BombScenario, TheBombCommandRefusesBadValuesWhole) {
    StartGame();
    for (const json& bad : {json{{"op", "bomb"}}, json{{"op", "bomb"}, {"count", -1}}, json{{"op", "bomb"}, {"count", 1.5}},
                            json{{"op", "bomb"}, {"count", 2}, {"added", "yes"}}, json{{"op", "bomb"}, {"count", "3"}}}) {
        const json answer = driver->Handle(bad.dump());
        EXPECT_EQ(answer["ok"], false) << bad.dump();
    }
    EXPECT_EQ(Controller()->Bomb, 0);
    EXPECT_FALSE(Controller()->bomb_Added);
}

} // namespace
