// The driver's view of the title screen: which state it is in, what its loading text shows, the
// animator's speed, the skin button's picture and where its three buttons are.
#include "app/HeadlessDriver.h"

#include "Script/UI/Title/CS_Title.h"
#include "platform/engine/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using nlohmann::json;

namespace {

json Showing(const mb::engine::Ref<mb::engine::Object>& object) {
    return object ? json(object->activeInHierarchy()) : json(nullptr);
}

json SkinPicture(const CS_Title& title) {
    if (!title.image_SkinButton) return nullptr;
    for (size_t i = 0; i < title.sprite_ChristmasSkinButton.size(); ++i)
        if (title.image_SkinButton->sprite && title.image_SkinButton->sprite == title.sprite_ChristmasSkinButton[i])
            return static_cast<int>(i);
    return nullptr;
}

void AddTitleState(json& state) {
    const CS_Title* title = CS_Title::Title.get();
    if (!title) {
        state["title"] = nullptr;
        return;
    }
    json buttons = json::object();
    if (title->panel_MainStuff) {
        for (const char* name : {"Click_Start", "Click_ShowRanking", "Click_Skin"}) {
            const mb::engine::Object* button = title->panel_MainStuff->FindChild(name);
            buttons[name] = button && button->activeInHierarchy() ? ScreenRect(button) : json(nullptr);
        }
    }
    state["title"] = {{"loading", title->b_Loading},
                      {"mainPanel", Showing(title->panel_MainStuff)},
                      {"loadingPanel", Showing(title->panel_Loading)},
                      {"loadingText", title->text_Lodaing ? json(title->text_Lodaing->text) : json(nullptr)},
                      {"animSpeed", title->anim ? json(title->anim->speed) : json(nullptr)},
                      {"animPlayed", title->anim ? json(title->anim->played()) : json(nullptr)},
                      {"skinPicture", SkinPicture(*title)},
                      {"buttons", buttons}};
}

} // namespace

void AddTitleDriver(HeadlessDriver& driver) { driver.AddStateSection(AddTitleState); }
