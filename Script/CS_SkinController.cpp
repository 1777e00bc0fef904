// Building the face tables from the scene's face pairs, and the save that follows every build.
#include "Script/CS_SkinController.h"

#include "Script/CS_GameInstance.h"
#include "platform/log/Log.h"

mb::engine::Ref<CS_SkinController> CS_SkinController::instance;

void CS_SkinController::Awake() { instance = this; }

void CS_SkinController::ChangeSkin(const std::string& NewSkinName) {
    // The default list fixes the number of levels for both sets, so extra cat entries are
    // never used.
    const size_t length = skin_Bubble_Default.size();
    const std::vector<SpritePtr>& source = NewSkinName == "Cat" ? skin_Bubble_Cat : skin_Bubble_Default;
    if (source.size() < length)
        mb::log::Error("CS_SkinController: the face list for \"" + NewSkinName + "\" has " +
                       std::to_string(source.size()) + " entries, fewer than the " + std::to_string(length) +
                       " of the default list; the missing faces stay empty");

    sprite_Bubble_Default.assign(length / 2, nullptr);
    sprite_Bubble_Shocked.assign(length / 2, nullptr);
    for (size_t i = 0; i < length / 2 * 2; ++i) {
        SpritePtr face = i < source.size() ? source[i] : nullptr;
        if (i % 2 == 0)
            sprite_Bubble_Default[i / 2] = std::move(face);
        else
            sprite_Bubble_Shocked[i / 2] = std::move(face);
    }
    sprite_Bubble_Merged = sprite_Bubble_Shocked;

    if (CS_GameInstance::GameInstance) CS_GameInstance::GameInstance->Save_Common_F();
}
