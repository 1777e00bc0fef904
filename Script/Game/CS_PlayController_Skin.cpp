// The play screen's skin: dressing the screen for the saved skin name and the toggle that
// switches it. The toggle and the floor follow whether the name is blank, the faces, the level
// chart and the background whether it is exactly "Cat"; with the two names the game stores ("" and
// "Cat") both tests agree.
#include "Script/Game/CS_PlayController.h"

#include "Script/CS_GameInstance.h"
#include "Script/CS_SkinController.h"
#include "Script/Game/CS_Bubble.h"
#include "platform/engine/Object.h"
#include "platform/log/Log.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"

#include <algorithm>
#include <cctype>

namespace {

bool IsBlank(const std::string& name) {
    return std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

void SetActive(const mb::engine::Ref<mb::engine::Object>& object, bool active) {
    if (object) object->SetActive(active);
}

template <class T>
const T* Pick(const std::vector<T>& pair, bool cat) {
    const size_t index = cat ? 1 : 0;
    return index < pair.size() ? &pair[index] : nullptr;
}

} // namespace

void CS_PlayController::ApplySkin() {
    CS_GameInstance* root = CS_GameInstance::GameInstance.get();
    const std::string skinName = root ? root->save_Common.SkinName : std::string();
    const bool blank = IsBlank(skinName);
    const bool cat = skinName == "Cat";
    mb::log::Info("SkinName = " + skinName);

    CS_SkinController* skins = CS_SkinController::instance.get();
    if (skins) {
        if (image_Pause_Button_Sunset) image_Pause_Button_Sunset->sprite = skins->skin_Game_Button_Pause_Default;
        if (image_BestScore_Bg) image_BestScore_Bg->sprite = skins->skin_Game_BestScore_Bg;
        if (image_NextFruit_Bg) image_NextFruit_Bg->sprite = skins->skin_Game_NextFruit_Bg;
        bgm_InGamePlay = skins->bgm_Pahse_1_Default;
        bgm_InGamePlay_Crisis = skins->bgm_Pahse_2_Default;
    }

    SetActive(go_SkinToggle_0, blank);
    SetActive(go_SkinToggle_1, !blank);

    if (skins) skins->ChangeSkin(skinName);

    // Only shown pieces are re-dressed: the held, the next and the dropped ones. A hidden pool
    // entry takes its faces when it is dealt.
    for (CS_Bubble* bubble : pool_Bubble)
        if (bubble && bubble->gameObject()->activeSelf()) bubble->ApplySkin();

    if (sr_CircleOfEvolution)
        if (const auto* chart = Pick(sprite_CircleOfEvolution, cat)) sr_CircleOfEvolution->sprite = *chart;

    if (nextBubble && image_NextBubble && nextBubble->sr_Main) image_NextBubble->sprite = nextBubble->sr_Main->sprite;

    if (sr_Bg) {
        if (const auto* picture = Pick(sprites_Bg, cat)) sr_Bg->sprite = *picture;
        if (const auto* tint = Pick(colors_Bg, cat)) sr_Bg->color = *tint;
    }

    if (!go_Floor.empty()) SetActive(go_Floor[0], blank);
    if (go_Floor.size() > 1) SetActive(go_Floor[1], !blank);

    mb::log::Info("Skin applyed");
}

void CS_PlayController::Click_SkinToggle() {
    CS_GameInstance* root = CS_GameInstance::GameInstance.get();
    if (!root) return;
    root->save_Common.SkinName = root->save_Common.SkinName.empty() ? "Cat" : "";
    ApplySkin();
    root->Save_Common_F();
}
