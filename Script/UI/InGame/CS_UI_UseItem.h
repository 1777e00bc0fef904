// The bomb item: the get-a-bomb page, the pick page and the use page, the explosion, and the
// bomb-count badges. One per game scene, on the play screen's canvas beside the play controller;
// the bomb count itself (`Bomb`, `bomb_Added`) lives on the play controller and is never saved.
//
// The road: the bomb button opens the get-a-bomb page (no bomb in hand) or the pick page; a press
// on a piece in the box selects it and opens the use page; the fire control blows it up. While a
// page shows, dragging is off and the pieces keep falling and merging.
#pragma once

#include "Script/UI/PopAnimator.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/Component.h"

#include <string>
#include <vector>

namespace mb::render { class Camera; }

class CS_Bubble;
class CS_Eff_MergeBubble;
class CS_PlayController;
class CS_UI_BombCountNum;

/// The bomb button's animator: "Increase" gives it a short pop (a flying bomb arrived); any other
/// state name is ignored. Game time; stands still while paused.
class UseItemAnimator : public PopAnimator {
public:
    static constexpr double kIncreaseSeconds = 0.35;
    UseItemAnimator() : PopAnimator("UseItemAnimator", "Increase", kIncreaseSeconds, Clock::Game) {}

protected:
    float ScaleAt(double t) const override;
};

class CS_UI_UseItem : public mb::engine::Component {
public:
    /// The live item controller, set when it starts.
    static mb::engine::Ref<CS_UI_UseItem> instance;

    // Scene data (set by the game scene's builder) and code state, in declared order.
    /// The get-a-bomb page: one bomb for a rewarded video.
    mb::engine::Ref<mb::engine::Object> go_Panel_Item;
    /// The pick page, shown while the player chooses a piece.
    mb::engine::Ref<mb::engine::Object> go_Panel_SelectBlock;
    /// The use page, shown once a piece is chosen; it carries the fire control.
    mb::engine::Ref<mb::engine::Object> go_Panel_UseItem;
    /// Behind the pick page; it stays on while the use page shows.
    mb::engine::Ref<mb::engine::Object> go_Panel_Bg_Gradient;
    /// Behind the get-a-bomb page.
    mb::engine::Ref<mb::engine::Object> go_Panel_Bg_Flat;
    /// Shown when the bombs run out before the game's video bomb was taken.
    mb::engine::Ref<mb::engine::Object> go_AddMark;
    /// The explosion's burst: one instance, moved and replayed for every explosion.
    CS_Eff_MergeBubble* particle_BubbleExplode = nullptr;
    /// The chosen piece, or none.
    CS_Bubble* selected_Bubble = nullptr;
    /// Taken when the component starts; turns the pointer into world space.
    mb::render::Camera* mainCamera = nullptr;
    /// The blast's radius, world units.
    float explosionRadius = 3.5f;
    /// The impulse each body in the blast gets, outward.
    float explosionForce = 700;
    mb::audio::ClipPtr Sound_Explosion;
    /// Every bomb-count badge, refreshed in this order.
    std::vector<CS_UI_BombCountNum*> all_BombCountNums;
    /// Its state "Increase" is played when a flying bomb arrives.
    UseItemAnimator* anim = nullptr;

    /// The bomb button's action: the get-a-bomb page with no bomb in hand, else the pick page.
    /// Does nothing before the game's first drop.
    void Open_ItemPage();
    /// The get-a-bomb page's video button: requests the rewarded placement "UseBomb".
    void Open_SelectBlock();
    /// Enters pick mode; also the "UseBomb" continuation's last step. Ignored once the game is over.
    void Open_SelectBlock_AfterAds();
    /// Chooses a piece (the held, the next and level-10 pieces are refused); the per-frame pick calls it.
    void SelectBubble(CS_Bubble* bubble_Selected);
    /// The use page's fire control: blows up the selected piece and spends a bomb. No score.
    void ExplodeBubble();
    /// The pages' close controls; also the explosion's last step and the start of game over.
    void Close_ItemPage();
    /// Redraws every bomb badge.
    void RefreshAllBombCountNum();
    /// The play controller calls this when `bubble` leaves play (merged away): a selection on it
    /// is dropped, so that the fire control never hits the piece that reuses its pool entry. The
    /// use page goes back to the pick page.
    void OnBubbleLeftPlay(CS_Bubble* bubble);

    /// Whether a page is open (get-a-bomb, pick or use).
    bool PageOpen() const;
    /// Whether the use page shows (a piece's face revert holds still meanwhile).
    bool UsePageShown() const;

    /// The piece highlight's parameter on both piece materials (0: none).
    static constexpr const char* kHitEffectBlend = "_HitEffectBlend";

protected:
    void Start() override;
    void Update() override;

private:
    // A remaining selection goes back to the white tint and none; `full` also gives back the
    // default material and face (a selection moved to another piece).
    void ReleaseSelection(bool full);
    void Pick();
    void PulsePick();
    void PulseUse();
    void SendExplosionEvents();
    static CS_PlayController* Controller();
};
