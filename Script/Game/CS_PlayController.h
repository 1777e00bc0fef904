// The controller of the game scene: the pool of pieces and merge effects, the held and the
// next piece, the pieces in play, the score, the start button and the dealing that runs every
// physics step. Its bodies are split by concern: set-up, dealing, drag and drop and merging in
// CS_PlayController.cpp, the game-over chain in CS_PlayController_GameOver.cpp, the skin look
// in CS_PlayController_Skin.cpp. One instance per game scene; every new game loads a new one.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameTime.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Math.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mb::render {
class Camera;
class Material;
class SpriteRenderer;
struct Sprite;
}
namespace mb::ui {
class Button;
class Image;
class Text;
}

class CS_Bubble;
class CS_Eff_MergeBubble;
class CS_UI_PercentRanking;
class CS_UI_Share;
class CS_UI_GameOver;
class CS_UI_NewRecord;
class CS_AskReivew;

/// What one merge did: the two pieces with their places and velocities as the merge read them,
/// the piece it made, and the score it added.
struct MergeNote {
    CS_Bubble* A = nullptr;
    CS_Bubble* B = nullptr;
    CS_Bubble* C = nullptr;
    mb::Vec3 pA, pB;
    mb::Vec2 vA, vB;
    int scoreAdded = 0;
    int levelA = 0, levelB = 0;   // as the merge read them: C may reuse A's or B's entry
};

class CS_PlayController : public mb::engine::Component {
public:
    /// Makes one object under `parent`, as the scene's template for pieces or merge effects.
    using ObjectTemplate = std::function<mb::engine::Object*(mb::engine::Object* parent)>;

    static constexpr int kPoolSize = 100;
    static constexpr int kMergeEffectCount = 10;
    /// The box spans x from -kBoxHalfWidth to kBoxHalfWidth; the drag keeps pieces inside it.
    static constexpr float kBoxHalfWidth = 5;

    /// The handle of the live game scene's controller; test it before use outside the game scene.
    static mb::engine::Ref<CS_PlayController> PlayController;

    // Scene data (set by the game scene's builder) and code state, in declared order.
    mb::engine::Ref<mb::engine::Object> canvas_Game;
    mb::engine::Ref<mb::engine::Object> trs_GameOverLine;
    mb::ui::Image* image_NextBubble = nullptr;
    ObjectTemplate prf_Bubble;
    mb::engine::Ref<mb::engine::Object> root_Bubble;
    mb::engine::Ref<mb::engine::Object> go_Tutorial;
    mb::engine::Ref<mb::engine::Object> go_UseItemButton;
    mb::engine::Ref<mb::engine::Object> go_Panel_Cheat;
    /// The developer button that opens the ad-mediation debugger; no behaviour touches it.
    mb::engine::Ref<mb::engine::Object> go_MaxDebugButton;
    mb::engine::Ref<mb::engine::Object> go_Panel_MoreGames;
    mb::engine::Ref<mb::engine::Object> go_GuideLine;
    std::vector<CS_Bubble*> list_Active_Bubbles;
    std::vector<CS_Bubble*> pool_Bubble;
    CS_Bubble* CurrentBubble = nullptr;
    CS_Bubble* nextBubble = nullptr;
    int currentBubbleIndex = 0;
    CS_Bubble* DeadBubble = nullptr;
    bool bomb_Added = false;
    mb::GameTime lastDropedTime;
    mb::render::Camera* mainCamera = nullptr;
    mb::engine::Ref<mb::engine::Object> rect_CircleMask;
    std::shared_ptr<mb::render::Material> MTLI_Bubble_Default;
    std::shared_ptr<mb::render::Material> MTLI_Bubble_Selected;
    mb::GameTime lastBubbleCrashedTime;
    mb::ui::Text* text_Score = nullptr;
    mb::ui::Text* text_BestScore = nullptr;
    mb::engine::Ref<mb::engine::Object> panel_Main;
    mb::engine::Ref<mb::engine::Object> panel_GameOver;
    mb::engine::Ref<mb::engine::Object> panel_Pause;
    mb::engine::Ref<mb::engine::Object> panel_Input;
    mb::engine::Ref<mb::engine::Object> panel_CloseBanner;
    mb::ui::Image* image_Pause_Button_Sunset = nullptr;
    mb::ui::Image* image_BestScore_Bg = nullptr;
    mb::ui::Image* image_NextFruit_Bg = nullptr;
    mb::ui::Text* tmp_NextFruit_Next = nullptr;
    mb::ui::Text* tmp_Score = nullptr;
    mb::ui::Image* image_SkinToggle_Bg = nullptr;
    mb::ui::Image* image_SkinToggle_0 = nullptr;
    mb::ui::Image* image_SkinToggle_1 = nullptr;
    mb::render::SpriteRenderer* gameOverLine = nullptr;
    // The rank bar; the slider class comes with the rank bar, so these are its objects.
    mb::engine::Ref<mb::engine::Object> slider_Rank;
    mb::engine::Ref<mb::engine::Object> slider_Rank_2;
    CS_UI_PercentRanking* PercentRanking = nullptr;
    CS_UI_Share* UI_Share = nullptr;
    CS_UI_GameOver* UI_GameOver = nullptr;
    CS_UI_NewRecord* uI_NewRecord = nullptr;
    mb::audio::ClipPtr se_Bubble_Crash;
    mb::audio::ClipPtr se_Bubble_Pop;
    mb::audio::ClipPtr se_GameOver;
    mb::audio::ClipPtr bgm_InGamePlay;
    mb::audio::ClipPtr bgm_InGamePlay_Crisis;
    ObjectTemplate prf_Eff_MergeBubble;
    std::vector<CS_Eff_MergeBubble*> pool_Eff_MergeBubble;
    int eff_MergeBubble_Index = 0;
    mb::render::SpriteRenderer* sr_Bg = nullptr;
    mb::render::SpriteRenderer* sr_Bg_Sunset = nullptr;
    mb::render::SpriteRenderer* sr_Box = nullptr;
    mb::render::SpriteRenderer* sr_Box_Sunset = nullptr;
    mb::render::SpriteRenderer* sr_BoxFrame = nullptr;
    mb::render::SpriteRenderer* sr_BoxFrame_Sunset = nullptr;
    mb::engine::Ref<mb::engine::Object> go_SkinToggle_0;
    mb::engine::Ref<mb::engine::Object> go_SkinToggle_1;
    mb::render::SpriteRenderer* sr_CircleOfEvolution = nullptr;
    std::vector<std::shared_ptr<mb::render::Sprite>> sprite_CircleOfEvolution;
    std::vector<mb::engine::Ref<mb::engine::Object>> go_Floor;   // [0] default skin, [1] cat skin
    std::vector<std::shared_ptr<mb::render::Sprite>> sprites_Bg;
    std::vector<mb::Color> colors_Bg;
    int Score = 0;
    int Bomb = 0;
    std::vector<int> log_Preset_Score;
    std::vector<int> log_Preset_PlayCount;
    CS_AskReivew* askReivewPopup = nullptr;
    int countAfterBubble7 = 0;
    mb::ui::Button* button_Start = nullptr;
    bool b_GameOn = false;
    mb::GameTime playStatedTime;
    /// How far the game-over chain has come (GameOverStage); a second GameOver is ignored once it runs.
    int gameOverStage = 0;

    // Set-up and dealing (CS_PlayController.cpp).
    /// Bound to the start button: starts the game, requesting "StartButton" when the saved flag asks.
    void Click_StartButton();
    /// Resets the game state (pool hidden, score 0, no held or next piece); runs when the controller starts.
    void RestartGame_AfterAds();
    /// Deals the held and the next piece; does nothing while the game-over panel shows.
    void CreateBubble();
    /// The level of the next dealt piece (0 to 4, or 7 at the tuned interval).
    int GetNextBubble();
    /// The index of the next free pool entry searching cyclically, or -1 when all 100 are shown.
    int GetNextBubblePoolIndex();

    // Drag and drop (CS_PlayController.cpp).
    /// Moves the held piece to the pointer's x, kept inside the box; only while it is kinematic.
    void MoveBubble();
    /// Moves the held piece to world x `x` (clamped as MoveBubble does); the pointer-free form.
    void MoveBubbleTo(float x);
    /// Releases the held piece into play; the next one is dealt 0.3 s of game time later.
    void DropBubble();

    // Contacts, merging and score (CS_PlayController.cpp).
    /// Merges A (whose contact rule runs) with B of the same level; call from a contact callback only.
    void MergeBubble(CS_Bubble* A, CS_Bubble* B);
    /// N: the number of levels, the skin's default face table length (kDefaultLevelCount before a skin is built).
    int LevelCount() const;
    static constexpr int kDefaultLevelCount = 11;
    /// Told of every merge once it is complete (the headless driver's log); empty in play.
    static std::function<void(const MergeNote&)> mergeObserver;

    // The sunset phase and rank bar.
    /// Starts the sunset sequence; the contact rule calls it at most once per game.
    void ChangeToSunset();

    // Game-over chain (CS_PlayController_GameOver.cpp).
    /// Ends the game: freezes the board and runs the chain up to the "GameOver" placement.
    void GameOver();
    /// Starts the sequence that follows the captured screenshot.
    void GameOver_AfterScreenshot();
    /// Continuation of the "GameOver" placement: hands over to the record check.
    void GameOver_AfterAds();
    /// Fills and shows the game-over panel; called at the end of the record check.
    void GameOver_AfterNewRecordCheck();
    /// Shows the five-star review prompt.
    void ShowRatePopup();
    /// What an outside rate-this-app popup answered.
    enum class RatePopupResult : int { Rated, Declined, Postponed };
    /// The outside rate popup's answer (nothing registers it): every answer but a postponement
    /// marks the game as reviewed in the saved record and saves.
    void PopupClosed(RatePopupResult result, const std::string& message);
    /// The steps of the game-over chain, in order, as gameOverStage holds them.
    enum GameOverStage : int { kPlaying = 0, kFrozen, kIris, kWaitBeforeAds, kRecordCheck, kPanelShown };

    // Play-screen actions.
    /// Shows the loading panel and reads the scores again, then loads a new game scene.
    void RestartGame();
    /// Sets game time running and requests the "Retry" placement.
    void RestartGameAfterGivingUp();
    /// Sets game time running and requests the "BackToTitle" placement.
    void ExitGame();
    /// Hides the banner hook and stops game time.
    void Time_Pause();
    /// Hides the pause page, sets game time running and calls the banner hook.
    void Time_Unpause();
    /// Bound to the pause page's continue button.
    void Click_ContinueButton();
    /// Bound to the play screen's ranking button: the first-time nickname step, then the ranking.
    void Click_OpenRanking();
    /// Bound to the developer button go_MaxDebugButton: opens the ad-mediation debugger.
    void Click_MaxDebuggerButton();

    // Skins (CS_PlayController_Skin.cpp).
    /// Dresses the play screen for the saved skin and refreshes every shown piece.
    void ApplySkin();
    /// Bound to the skin toggle: switches the saved skin between "" and "Cat".
    void Click_SkinToggle();

protected:
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    // The rank bar's glide (CS_PlayController_Sunset.cpp).
    void Update() override;
    void OnDestroy() override;

private:
    // The rank bar's starting values; Start calls it once it knows whether the bar shows.
    void SetUpRankBar();
    // The game-over chain after the screenshot: haptic, iris, wait, placement.
    mb::engine::Sequence CRT_GameOver_AfterScreenShot();
    // The ranking button's sequence; its waits run on game time.
    mb::engine::Sequence CRT_Click_OpenRanking();
};
