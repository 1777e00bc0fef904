// The title screen of "Scene_Title": a loading text until a signed-in user is known, then the
// main panel with start, ranking and skin buttons. The choice is made once, when the title
// starts; a sign-in that finishes later does not bring the main panel.
#pragma once

#include "platform/engine/Component.h"

#include <array>
#include <memory>

namespace mb::render { struct Sprite; }
namespace mb::ui {
class Image;
class Text;
} // namespace mb::ui

/// The title's animator: a gentle bob and breath of its object's rect, played at `speed` (0
/// freezes it where it stands). Game time; stands still while the time scale is 0.
class CS_TitleAnimator : public mb::engine::Component {
public:
    static constexpr double kCycleSeconds = 2.4;
    /// How far the rect rises and sinks, in canvas units.
    float bobHeight = 18;
    /// How much it grows and shrinks, as a share of its size.
    float breath = 0.02f;
    /// 0 frozen, 1 normal speed.
    float speed = 1;

    /// How far the animation has played, in seconds at normal speed.
    double played() const { return played_; }

protected:
    void Awake() override;
    void Update() override;

private:
    mb::Vec2 rest_;
    double played_ = 0;
};

class CS_Title : public mb::engine::Component {
public:
    using SpritePtr = std::shared_ptr<mb::render::Sprite>;

    /// The title, set at its creation.
    static mb::engine::Ref<CS_Title> Title;

    CS_TitleAnimator* anim = nullptr;
    bool b_Loading = false;
    mb::engine::Ref<mb::engine::Object> panel_MainStuff;
    /// The title's own loading panel, apart from the master one.
    mb::engine::Ref<mb::engine::Object> panel_Loading;
    mb::ui::Text* text_Lodaing = nullptr;
    mb::ui::Image* image_SkinButton = nullptr;
    /// The skin button's pictures: [0] the default look, [1] the festive one.
    std::array<SpritePtr, 2> sprite_ChristmasSkinButton;
    // Dressing of the scene; no behaviour reads them.
    mb::ui::Image* image_BG_Back = nullptr;
    mb::ui::Image* image_Main_Icons_Back = nullptr;
    mb::ui::Image* image_Main_Icons = nullptr;

    /// Enters the loading state and starts the loading text. Main thread.
    void LoadingStart();
    /// Leaves the loading state (only while in it): the main panel shows and the animator runs.
    void LoaadingEnd();
    /// The start button: the master loading panel, then the switch to the game.
    void Click_Start();
    /// The ranking button: opens the weekly ranking over the title.
    void Click_ShowRanking();
    /// The skin button: swaps its picture and rebuilds the face tables (the saved skin name
    /// itself is left as it is, so a press never reaches the first branch).
    void Click_Skin();

protected:
    void Awake() override;
    void Start() override;

private:
    /// Cycles "Now Loading" and its three dotted forms, 0.5 s of game time each, for as long as
    /// the title exists; each round starts the next one by name.
    mb::engine::Sequence CRT_LoadingText();
};
