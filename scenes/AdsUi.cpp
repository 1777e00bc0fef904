// Layout of the rewarded video panel: a dark screen standing for the video, a caption, the
// seconds left in large digits and a round close button in the top right corner.
#include "scenes/AdsUi.h"

#include "scenes/Fonts.h"
#include "scenes/UiParts.h"
#include "platform/engine/Scene.h"
#include "platform/sdk/StandInRunner.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace mb;
using namespace mb::engine;

namespace {

ui::Text* PlainText(Object* parent, const char* name, Vec2 size, float y, float fontSize, const char* text) {
    Object* o = CenteredBox(parent, name, size, y);
    auto* label = o->AddComponent<ui::Text>();
    label->font = &LanguageFont("en", true);
    label->fontMaterial = &LanguageStyle("en", TextStyle::Default);
    label->fontSize = fontSize;
    label->color = Color::White();
    label->bestFit = true;
    label->text = text;
    return label;
}

} // namespace

void BuildAdsUi(Scene& scene, Object* canvas) {
    Object* panel = FullScreenImage(canvas, "panel_RewardedVideo", Color::Hex(0x101018), false);
    Object* screen = CenteredBox(panel, "image_RewardedVideoScreen", {900, 506}, 120);
    screen->AddComponent<ui::Image>()->color = Color::Hex(0x3a6ea5);
    PlainText(screen, "text_RewardedVideoCaption", {860, 120}, 150, 56, "VIDEO");
    ui::Text* countdown = PlainText(screen, "text_RewardedVideoCountdown", {400, 240}, -60, 180, "");

    Object* close = panel->CreateChild("Click_CloseRewardedVideo");
    auto* rect = close->AddComponent<ui::RectTransform>();
    rect->anchorMin = {1, 1};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {140, 140};
    rect->anchoredPosition = {-100, -100};
    close->AddComponent<ui::Image>()->color = Color::Hex(0x555566);
    auto* button = close->AddComponent<ui::Button>();
    PlainText(close, "text_CloseRewardedVideo", {140, 140}, 0, 72, "X");

    auto* runner = scene.CreateObject("SdkStandIns")->AddComponent<sdk::StandInRunner>();
    runner->panel_RewardedVideo = panel;
    runner->text_RewardedVideoCountdown = countdown;
    runner->Click_CloseRewardedVideo = button;
}
