// Elements whose alpha reaches the screen as no byte at all are skipped before any drawing, yet
// they still take part in hit-testing: a clear panel catches the pointer.
#include "platform/render/RenderPass.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEventPanel.h"
#include "tests/ui/UiFixture.h"

namespace mb::ui {
namespace {

using Type = engine::InputEvent::Type;

class ClearDrawTest : public UiFixture {
protected:
    // Draws one frame of the canvases; the longest side of anything that reached SDL.
    float DrawnSide() {
        render::RenderFrame(*renderer_, &DrawCanvases);
        return renderer_->largestDrawSide();
    }
};

TEST_F(ClearDrawTest, ImagesThatRoundToNoAlphaAreNotDrawn) {
    struct Case {
        const char* name;
        Color color;
        Color stateTint;
        bool textured;
        bool drawn;
    };
    const Case cases[] = {
        {"clear fill", {0, 0, 0, 0}, Color::White(), false, false},
        {"clear texture", {1, 1, 1, 0}, Color::White(), true, false},
        {"below half a byte", {1, 1, 1, 0.0019f}, Color::White(), true, false},
        {"a pressed tint that clears it", {1, 1, 1, 1}, {1, 1, 1, 0}, false, false},
        {"one byte of alpha", {1, 1, 1, 0.002f}, Color::White(), true, true},
        {"faint fill", {0, 0, 0, 0.01f}, Color::White(), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* object = Box(std::string("img ") + c.name, {0, 0, 150, 300});
        auto* image = object->AddComponent<Image>();
        image->color = c.color;
        image->stateTint = c.stateTint;
        std::shared_ptr<render::Texture> texture;
        if (c.textured) {
            texture = std::make_shared<render::Texture>(render::RgbaImage(8, 8, Color{1, 0, 0, 1}));
            image->sprite = render::Sprite::Create(texture);
        }
        EXPECT_EQ(DrawnSide() > 0, c.drawn);
        if (texture) {
            EXPECT_EQ(texture->uploadCount() > 0, c.drawn);
        }
        object->SetActive(false);
    }
}

TEST_F(ClearDrawTest, ClearPanelStillCatchesThePointerWhileNotDrawn) {
    int clicks = 0;
    auto* buttonObject = Box("b_Under", {20, 20, 60, 40});
    buttonObject->AddComponent<Image>()->color = {0, 0, 1, 1};
    buttonObject->AddComponent<Button>()->onClick = [&] { ++clicks; };
    auto* cover = Box("panel_Input", {0, 0, 200, 400});   // later sibling: on top
    auto* clear = cover->AddComponent<Image>();
    clear->color = {0, 0, 0, 0};
    auto* input = cover->AddComponent<PointerEventPanel>();
    int downs = 0;
    input->onPointerDown = [&](Vec2) { ++downs; };

    // Only the button's own 60 × 40 rect is drawn; the screen-sized panel is not.
    EXPECT_EQ(DrawnSide(), 60);
    EXPECT_EQ(renderer_->Capture().At(30, 30), (render::Rgba8{0, 0, 255, 255}));
    Tap({30, 30}, {30, 30});
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(clicks, 0) << "the clear panel let the press through to the button under it";

    // A clear image alone, without a handler, still blocks what lies below it.
    input->SetEnabled(false);
    Tap({30, 30}, {30, 30});
    EXPECT_EQ(clicks, 0);
    clear->raycastTarget = false;
    Tap({30, 30}, {30, 30});
    EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace mb::ui
