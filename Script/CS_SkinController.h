// The skin manager of the master scene: it holds both face sets and the play screen's shared
// sprites and music, and builds the per-level face tables that every piece takes its faces from.
// The tables live for the whole run and are rebuilt at start-up, at every game-scene start and
// at every skin toggle.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/engine/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace mb::render { struct Sprite; }

class CS_SkinController : public mb::engine::Component {
public:
    using SpritePtr = std::shared_ptr<mb::render::Sprite>;

    static mb::engine::Ref<CS_SkinController> instance;

    // Scene data. Faces come in pairs per level, in level order: entry 2k is level k's default
    // face, entry 2k + 1 its shocked face. The cat list is at least as long as the default one.
    std::vector<SpritePtr> skin_Bubble_Default;
    std::vector<SpritePtr> skin_Bubble_Cat;
    SpritePtr skin_Game_Button_Pause_Default;
    SpritePtr skin_Game_BestScore_Bg;
    SpritePtr skin_Game_NextFruit_Bg;
    mb::audio::ClipPtr bgm_Pahse_1_Default;
    mb::audio::ClipPtr bgm_Pahse_2_Default;

    // Built by ChangeSkin: one entry per level. The merged table always equals the shocked one
    // (the merged face is the shocked face); the default table's length is the number of levels.
    std::vector<SpritePtr> sprite_Bubble_Default;
    std::vector<SpritePtr> sprite_Bubble_Shocked;
    std::vector<SpritePtr> sprite_Bubble_Merged;

    /// Rebuilds the face tables: the cat faces only for exactly "Cat", the default faces for any
    /// other name. Then saves the whole record (SkinName itself is left as it is). Main thread.
    void ChangeSkin(const std::string& NewSkinName);

protected:
    void Awake() override;
};
