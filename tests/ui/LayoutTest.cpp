// Canvas scaling and anchored-rect layout under a scaled canvas.
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "tests/render/HeadlessFixture.h"

namespace mb::ui {
namespace {

using LayoutTest = testing::HeadlessFixture;   // 200 × 400 pixels

TEST_F(LayoutTest, CanvasScaleBlendsWidthAndHeightRatios) {
    auto* canvas = Make("Canvas")->AddComponent<Canvas>();
    struct Case {
        Vec2 reference;
        float match;
        float scale;
    };
    const Case cases[] = {
        {{400, 800}, 0, 0.5f},      // same shape: either ratio
        {{400, 400}, 0, 0.5f},      // follows the width
        {{400, 400}, 1, 1.0f},      // follows the height
        {{400, 400}, 0.5f, 0.70710678f},   // geometric mean of 0.5 and 1
    };
    for (const Case& c : cases) {
        canvas->referenceResolution = c.reference;
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-5) << c.reference.x << "x" << c.reference.y << " " << c.match;
    }
}

TEST_F(LayoutTest, AnchorsPlaceRectsInTheParentUnderAScaledCanvas) {
    auto* root = Make("Canvas");
    auto* canvas = root->AddComponent<Canvas>();
    canvas->referenceResolution = {400, 800};   // half scale: canvas is 400 × 800 units on 200 × 400 pixels
    root->AddComponent<RectTransform>();
    auto* object = Make("Panel", root);
    auto* rect = object->AddComponent<RectTransform>();

    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, position, size;
        Rect screen;
    };
    const Case cases[] = {
        {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {75, 187.5f, 50, 25}},
        {"centre moved up", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 100}, {100, 50}, {75, 137.5f, 50, 25}},
        {"stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 200, 400}},
        {"stretch with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -80}, {10, 20, 180, 360}},
        {"bottom left", {0, 0}, {0, 0}, {0, 0}, {20, 40}, {60, 60}, {10, 350, 30, 30}},
        {"top right", {1, 1}, {1, 1}, {1, 1}, {-20, -40}, {60, 60}, {160, 20, 30, 30}},
        {"top band", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 100}, {0, 0, 200, 50}},
    };
    for (const Case& c : cases) {
        rect->anchorMin = c.anchorMin;
        rect->anchorMax = c.anchorMax;
        rect->pivot = c.pivot;
        rect->anchoredPosition = c.position;
        rect->sizeDelta = c.size;
        Rect r = rect->screenRect();
        EXPECT_NEAR(r.x, c.screen.x, 1e-3) << c.name;
        EXPECT_NEAR(r.y, c.screen.y, 1e-3) << c.name;
        EXPECT_NEAR(r.w, c.screen.w, 1e-3) << c.name;
        EXPECT_NEAR(r.h, c.screen.h, 1e-3) << c.name;
    }
}

TEST_F(LayoutTest, ChildrenFollowTheirParentsRectAndScale) {
    auto* root = Make("Canvas");
    root->AddComponent<Canvas>()->referenceResolution = {200, 400};
    auto* panel = Make("Panel", root);
    auto* pr = panel->AddComponent<RectTransform>();
    pr->anchoredPosition = {50, 0};
    pr->sizeDelta = {40, 40};
    auto* child = Make("Child", panel);
    child->AddComponent<RectTransform>()->Stretch();
    Rect r = child->GetComponent<RectTransform>()->screenRect();
    EXPECT_NEAR(r.x, 130, 1e-3);
    EXPECT_NEAR(r.y, 180, 1e-3);
    EXPECT_NEAR(r.w, 40, 1e-3);

    // Scale acts about the pivot and carries the children with it.
    panel->transform().localScale = {2, 2, 1};
    r = child->GetComponent<RectTransform>()->screenRect();
    EXPECT_NEAR(r.x, 110, 1e-3);
    EXPECT_NEAR(r.y, 160, 1e-3);
    EXPECT_NEAR(r.w, 80, 1e-3);

    // Placing a rect at a screen point puts its pivot there.
    pr->SetScreenPosition({20, 30});
    EXPECT_NEAR(pr->screenPosition().x, 20, 1e-3);
    EXPECT_NEAR(pr->screenPosition().y, 30, 1e-3);
}

} // namespace
} // namespace mb::ui
