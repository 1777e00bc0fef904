// Hit-testing by draw order and the pointer sequence: buttons click on a release over themselves,
// covering panels block, pointer panels report down, drags and up; the lookups for the driver.
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Lookup.h"
#include "platform/ui/PointerEventPanel.h"
#include "platform/ui/Text.h"
#include "tests/ui/UiFixture.h"

namespace mb::ui {
namespace {

using Type = engine::InputEvent::Type;

// The tests lay out boxes at screen coordinates, send pointer events at them and then compare what
// the callbacks left behind, either a click counter or a list of recorded strings. Posted events
// are checked only after a Frame call, while Click and PressButton are checked straight away.
// Counters run on through a test unless it resets them, so an expected value often includes
// earlier taps.
class EventTest : public UiFixture {
protected:
    // The handler stores the raw counter pointer, so the counter must outlive the last press. The
    // white image gives the button something to draw and lets a tint show as its own colour.
    Button* MakeButton(const std::string& name, Rect screen, int* clicks) {
        auto* object = Box(name, screen);
        object->AddComponent<Image>()->color = {1, 1, 1, 1};
        auto* button = object->AddComponent<Button>();
        button->onClick = [clicks] { ++*clicks; };
        return button;
    }
};

TEST_F(EventTest, ButtonClicksOnlyWhenReleasedOverItself) {
    int clicks = 0;
    MakeButton("b_Start", {20, 20, 60, 40}, &clicks);
    struct Case {
        const char* name;
        Vec2 down, up;
        int clicks;
    };
    // The button covers x 20 to 80 and y 20 to 60, so the last case presses its top left corner
    // and releases half a pixel inside the far edges.
    const Case cases[] = {
        {"tap inside", {30, 30}, {40, 35}, 1},
        {"slid off before release", {30, 30}, {150, 300}, 0},
        {"pressed outside, released inside", {150, 300}, {30, 30}, 0},
        {"edge pixel is inside", {20, 20}, {79.5f, 59.5f}, 1},
    };
    for (const Case& c : cases) {
        // One button serves all the cases; without this reset the last case would read 2 instead
        // of 1.
        clicks = 0;
        Tap(c.down, c.up);
        EXPECT_EQ(clicks, c.clicks) << c.name;
    }
}

TEST_F(EventTest, ButtonThatIsNotInteractableTakesThePressButDoesNotClick) {
    int clicks = 0;
    auto* button = MakeButton("b_Start", {20, 20, 60, 40}, &clicks);
    button->interactable = false;
    Tap({30, 30}, {30, 30});
    EXPECT_EQ(clicks, 0);
    button->Click();
    EXPECT_EQ(clicks, 0);
    button->interactable = true;
    button->Click();
    EXPECT_EQ(clicks, 1);
    // Click also respects the active state: interactable is still true here, yet the count stays
    // at 1.
    button->gameObject()->SetActive(false);
    button->Click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventTest, PanelDrawnOnTopBlocksTheButtonUnderItUntilHidden) {
    int clicks = 0;
    MakeButton("b_Start", {20, 20, 60, 40}, &clicks);
    auto* cover = Box("panel_Loading", {0, 0, 200, 400});   // later sibling: on top
    auto* image = cover->AddComponent<Image>();
    // Half transparent on purpose: a cover blocks the press even though the button can be seen
    // through it.
    image->color = {0, 0, 0, 0.5f};
    Tap({30, 30}, {30, 30});
    EXPECT_EQ(clicks, 0);

    image->raycastTarget = false;   // drawn but not hit
    Tap({30, 30}, {30, 30});
    EXPECT_EQ(clicks, 1);

    // Made hittable again first, so that only hiding the cover can explain the third tap getting
    // through and the count going from 1 to 2.
    image->raycastTarget = true;
    cover->SetActive(false);
    Tap({30, 30}, {30, 30});
    EXPECT_EQ(clicks, 2);
}

TEST_F(EventTest, HigherCanvasSortingOrderIsHitFirst) {
    int low = 0, high = 0;
    MakeButton("b_Low", {0, 0, 100, 100}, &low);
    auto* top = Make("TopCanvas");
    auto* topCanvas = top->AddComponent<Canvas>();
    topCanvas->referenceResolution = {200, 400};
    topCanvas->sortingOrder = 5;
    auto* b = Box("b_High", {0, 0, 100, 100}, top);
    b->AddComponent<Image>();
    b->AddComponent<Button>()->onClick = [&] { ++high; };
    Tap({50, 50}, {50, 50});
    EXPECT_EQ(high, 1);
    EXPECT_EQ(low, 0);
    // The order changes after a tap has already been handled, so hit-testing must use the current
    // value and not one kept from when the canvas was made.
    topCanvas->sortingOrder = -1;
    Tap({50, 50}, {50, 50});
    EXPECT_EQ(low, 1);
}

TEST_F(EventTest, PointerPanelReportsDownDragAndUpWithScreenPositions) {
    auto* panel = Box("panel_Input", {0, 100, 200, 300})->AddComponent<PointerEventPanel>();
    std::vector<std::string> seen;
    auto record = [&](const char* what) {
        // The label is captured by value because the parameter is gone once record returns; the
        // list is captured by reference so that the three callbacks share one order of events.
        return [&seen, what](Vec2 p) {
            seen.push_back(std::string(what) + " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
        };
    };
    panel->onPointerDown = record("down");
    panel->onDrag = record("drag");
    panel->onPointerUp = record("up");
    Post(Type::PointerMove, {10, 150});   // not held: nothing
    Post(Type::PointerDown, {10, 150});
    Post(Type::PointerMove, {60, 160});
    // One frame handles the whole queue in order: the press and the move after it both arrive, and
    // neither replaces the other.
    Frame();
    EXPECT_TRUE(panel->held());
    Post(Type::PointerUp, {190, 20});   // released outside the panel: still its up
    Frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"down 10,150", "drag 60,160", "up 190,20"}));
    EXPECT_FALSE(panel->held());

    seen.clear();
    // The panel starts at y 100, so the press at y 50 misses it. The release at y 150 is inside
    // but reports nothing, because the press decides who gets the release.
    Tap({10, 50}, {10, 150});   // pressed above the panel
    EXPECT_TRUE(seen.empty());
}

TEST_F(EventTest, PanelHiddenWhileHeldGetsNoRelease) {
    auto* panel = Box("panel_Input", {0, 0, 200, 400})->AddComponent<PointerEventPanel>();
    int ups = 0;
    panel->onPointerUp = [&](Vec2) { ++ups; };
    Post(Type::PointerDown, {10, 10});
    Frame();
    panel->gameObject()->SetActive(false);
    Post(Type::PointerUp, {10, 10});
    Frame();
    EXPECT_EQ(ups, 0);
    // Shown again before the check, so the hold must have been dropped for good and not just
    // masked while the panel was hidden.
    panel->gameObject()->SetActive(true);
    EXPECT_FALSE(panel->held());
}

TEST_F(EventTest, LookupsSeeOnlyActiveTextsAndPressNamedButtons) {
    auto* shown = Box("txt_Score", {0, 0, 100, 20})->AddComponent<Text>();
    shown->text = "1234";
    auto* hidden = Box("txt_Hidden", {0, 0, 100, 20});
    hidden->AddComponent<Text>()->text = "secret";
    hidden->SetActive(false);
    auto texts = ShownTexts();
    // An assert, because the next lines index the first entry.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "1234");
    EXPECT_EQ(texts[0].object->name(), "txt_Score");

    int clicks = 0;
    auto* button = MakeButton("b_Retry", {0, 0, 10, 10}, &clicks);
    EXPECT_TRUE(PressButton("b_Retry"));
    EXPECT_EQ(clicks, 1);
    button->interactable = false;
    // False covers both a button that refuses the click and a name that is not found, so a caller
    // cannot tell the two apart.
    EXPECT_FALSE(PressButton("b_Retry"));
    EXPECT_FALSE(PressButton("b_Missing"));
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventTest, PressedButtonDrawsWithItsPressedTint) {
    int clicks = 0;
    auto* button = MakeButton("b_Start", {20, 20, 60, 40}, &clicks);
    Post(Type::PointerDown, {30, 30});
    Frame();
    EXPECT_TRUE(button->pressed());
    // 199 of 255 is about 0.78 of white; alpha stays full, so the tint darkens the button without
    // making it see-through.
    EXPECT_EQ(renderer_->Capture().At(30, 30), (render::Rgba8{199, 199, 199, 255}));
    Post(Type::PointerUp, {30, 30});
    Frame();
    EXPECT_EQ(renderer_->Capture().At(30, 30), (render::Rgba8{255, 255, 255, 255}));
}

} // namespace
} // namespace mb::ui
