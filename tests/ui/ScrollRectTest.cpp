// The vertical scroll view: a press that stays put clicks the button under it, one that moves
// scrolls instead; the position is clamped; the viewport cuts both drawing and presses.
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Lookup.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/ScrollRect.h"
#include "tests/ui/UiFixture.h"

#include <cmath>

namespace mb::ui {
namespace {

using Type = engine::InputEvent::Type;

const render::Rgba8 kRed{255, 0, 0, 255};

// A 160 × 200 viewport at (20, 50) over a 500 unit content (a range of 300), with button A at the
// content's top and button B at 230..280, just below the viewport until it scrolls.
class ScrollRectTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        engine::Object* view = Box("viewport", {20, 50, 160, 200});
        view->AddComponent<Image>()->color = {0, 0, 0, 0};
        view->AddComponent<RectMask>();
        scroll = view->AddComponent<ScrollRect>();
        engine::Object* list = Make("content", view);
        content = list->AddComponent<RectTransform>();
        content->anchorMin = {0, 1};
        content->anchorMax = {1, 1};
        content->pivot = {0.5f, 1};
        content->sizeDelta = {0, 500};
        scroll->content = content;
        MakeButton("A", {0, 0, 160, 50}, list, &clicksA, {0, 0, 1, 1});
        MakeButton("B", {0, 230, 160, 50}, list, &clicksB, {1, 0, 0, 1});
        Frame();
    }
    void MakeButton(const std::string& name, Rect inContent, engine::Object* parent, int* clicks, Color color) {
        engine::Object* o = Box(name, inContent, parent);
        o->AddComponent<Image>()->color = color;
        o->AddComponent<Button>()->onClick = [clicks] { ++*clicks; };
    }
    void Drag(Vec2 from, Vec2 to) {
        Post(Type::PointerDown, from);
        Frame();
        Post(Type::PointerMove, {from.x, (from.y + to.y) / 2});
        Frame();
        Post(Type::PointerMove, to);
        Frame();
        Post(Type::PointerUp, to);
        Frame();
    }
    float Offset() const { return content->anchoredPosition.y; }

    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    int clicksA = 0, clicksB = 0;
};

TEST_F(ScrollRectTest, APressThatStaysClicksAndOneThatMovesScrollsWithoutAClick) {
    struct Case {
        const char* name;
        Vec2 from, to;
        int clicks;
        float offset;
    };
    const Case cases[] = {
        {"a tap on the button", {60, 70}, {60, 70}, 1, 0},
        {"a wobble under the threshold", {60, 70}, {64, 64}, 1, 0},
        {"dragged up from the button", {60, 90}, {60, 30}, 0, 60},
        {"dragged up from between buttons", {60, 200}, {60, 120}, 0, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->SetVerticalNormalizedPosition(1);
        clicksA = 0;
        Drag(c.from, c.to);
        EXPECT_EQ(clicksA, c.clicks);
        EXPECT_FLOAT_EQ(Offset(), c.offset);
        EXPECT_FALSE(scroll->dragging());
    }
    // The button's pressed look went with the press it lost.
    Post(Type::PointerDown, {60, 70});
    Frame();
    Post(Type::PointerMove, {60, 20});
    Frame();
    ASSERT_NE(FindButton("A"), nullptr);
    EXPECT_FALSE(FindButton("A")->pressed());
    Post(Type::PointerUp, {60, 20});
    Frame();
}

TEST_F(ScrollRectTest, PositionIsClampedBetweenTopAndBottom) {
    struct Case {
        const char* name;
        float set;
        float normalized, offset;
    };
    const Case cases[] = {
        {"middle", 0.5f, 0.5f, 150}, {"below 0", -2, 0, 300},       {"above 1", 7, 1, 0},
        {"bottom", 0, 0, 300},       {"not a number", NAN, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->SetVerticalNormalizedPosition(1);
        scroll->SetVerticalNormalizedPosition(c.set);
        EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), c.normalized);
        EXPECT_FLOAT_EQ(Offset(), c.offset);
    }
    // Dragging past either end stops there.
    scroll->SetVerticalNormalizedPosition(1);
    Drag({60, 200}, {60, 390});
    EXPECT_FLOAT_EQ(Offset(), 0);
    Drag({60, 240}, {60, 0});
    Drag({60, 240}, {60, 0});
    EXPECT_FLOAT_EQ(Offset(), 300);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);

    // Content that fits never moves.
    content->sizeDelta.y = 120;
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(Offset(), 0);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
}

TEST_F(ScrollRectTest, TheViewportCutsDrawingAndPresses) {
    // B lies at 280..330 on screen, below the viewport's bottom edge at 250.
    EXPECT_NE(renderer_->Capture().At(60, 300), kRed);
    Tap({60, 300}, {60, 300});
    EXPECT_EQ(clicksB, 0);

    // Scrolled by 100 units, B is at 180..230, inside.
    scroll->SetVerticalNormalizedPosition(1 - 100.0f / 300);
    Frame();
    EXPECT_EQ(renderer_->Capture().At(60, 200), kRed);
    EXPECT_NE(renderer_->Capture().At(60, 300), kRed);
    Tap({60, 200}, {60, 200});
    EXPECT_EQ(clicksB, 1);
    // Half in: only the part inside the viewport is drawn.
    scroll->SetVerticalNormalizedPosition(1 - 60.0f / 300);
    Frame();
    EXPECT_EQ(renderer_->Capture().At(60, 240), kRed);
    EXPECT_NE(renderer_->Capture().At(60, 260), kRed);
}

} // namespace
} // namespace mb::ui
