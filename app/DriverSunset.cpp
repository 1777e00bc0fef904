// The driver's view of the sunset phase and the rank bar: whether the sunset look is on, the
// colours of the day and sunset sprites, the danger line and a HUD caption as they are drawn,
// and the rank bar's two slider values with the texts of the play screen's and the game-over
// panel's rank labels.
#include "app/HeadlessDriver.h"

#include "Script/Game/CS_PlayController.h"
#include "Script/UI/CS_UI_GameOver.h"
#include "Script/UI/InGame/CS_UI_PercentRanking.h"
#include "platform/engine/Object.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

using nlohmann::json;

namespace {

json Sprite(const mb::render::SpriteRenderer* sr) {
    if (!sr) return nullptr;
    return {{"shown", sr->gameObject()->activeSelf()}, {"alpha", sr->color.a}, {"r", sr->color.r}};
}

json Label(const CS_UI_PercentRanking* widget) {
    if (!widget) return nullptr;
    json texts = json::array();
    for (const mb::ui::Text* t : widget->text_Num) texts.push_back(t ? json(t->text) : json(nullptr));
    return {{"shown", widget->gameObject()->activeSelf()}, {"texts", texts}};
}

json SliderState(const mb::engine::Ref<mb::engine::Object>& o) {
    const mb::ui::Slider* s = o ? o->GetComponent<mb::ui::Slider>() : nullptr;
    if (!s) return nullptr;
    return {{"shown", o->activeSelf()}, {"value", s->value()}};
}

void AddSunsetState(json& state) {
    const CS_PlayController* pc = CS_PlayController::PlayController.get();
    if (!pc) {
        state["sunset"] = nullptr;
        state["rankBar"] = nullptr;
        return;
    }
    state["sunset"] = pc->sr_Bg_Sunset && pc->sr_Bg_Sunset->gameObject()->activeSelf();
    state["sunsetLook"] = {{"bgSunset", Sprite(pc->sr_Bg_Sunset)},
                           {"box", Sprite(pc->sr_Box)},
                           {"boxSunset", Sprite(pc->sr_Box_Sunset)},
                           {"frame", Sprite(pc->sr_BoxFrame)},
                           {"frameSunset", Sprite(pc->sr_BoxFrame_Sunset)},
                           {"line", Sprite(pc->gameOverLine)},
                           {"scoreCaptionAlpha", pc->tmp_Score ? json(pc->tmp_Score->color.a) : json(nullptr)}};
    state["rankBar"] = {{"best", SliderState(pc->slider_Rank)},
                        {"running", SliderState(pc->slider_Rank_2)},
                        {"label", Label(pc->PercentRanking)},
                        {"panelLabel", Label(pc->UI_GameOver ? pc->UI_GameOver->percentRanking : nullptr)}};
}

} // namespace

void AddSunsetDriver(HeadlessDriver& driver) { driver.AddStateSection(AddSunsetState); }
