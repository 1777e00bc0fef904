// The small game scene the game-over and skin tests play on.
#include "tests/gameover/GameOverBoard.h"

#include "Script/CS_GameInstance.h"
#include "Script/Game/CS_Bubble.h"
#include "Script/UI/AskReview/CS_AskReivew.h"
#include "Script/UI/CS_UI_GameOver.h"
#include "platform/ui/Slider.h"
#include "Script/UI/InGame/CS_UI_Share.h"
#include "scenes/art/Art.h"
#include "scenes/sound/SoundBank.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/sdk/EventLog.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <fstream>

using namespace mb;
using namespace mb::engine;

namespace {

Object* UiChild(Object* parent, const char* name, bool active = true) {
    Object* o = parent->CreateChild(name, active);
    o->AddComponent<ui::RectTransform>()->Stretch();
    return o;
}

ui::Text* UiText(Object* parent, const char* name) { return UiChild(parent, name)->AddComponent<ui::Text>(); }

void BuildBoard(Scene& scene) {
    const art::ArtBook& art = art::Art();

    Object* cameraObject = scene.CreateObject("Main Camera");
    cameraObject->transform().localPosition = {0, 0, -10};
    cameraObject->AddComponent<render::Camera>()->orthographicSize = 9.6f;

    Object* line = scene.CreateObject("trs_GameOverLine");
    line->transform().localPosition = {0, kBoardDangerLineY, 0};

    Object* canvasObject = scene.CreateObject("canvas_Game");
    canvasObject->AddComponent<ui::Canvas>()->referenceResolution = {1080, 1920};
    canvasObject->AddComponent<ui::RectTransform>();

    Object* controllerObject = scene.CreateObject("CS_PlayController");
    controllerObject->transform().localPosition = {0, 6, 0};
    auto* play = controllerObject->AddComponent<CS_PlayController>();
    play->canvas_Game = canvasObject;
    play->trs_GameOverLine = line;
    play->root_Bubble = scene.CreateObject("root_Bubble");
    play->prf_Bubble = [](Object* parent) {
        Object* o = parent->CreateChild("bubble");
        o->AddComponent<physics::Rigidbody2D>();
        o->AddComponent<physics::CircleCollider2D>();
        auto* bubble = o->AddComponent<CS_Bubble>();
        bubble->sr_Main = o->CreateChild("sr_Main")->AddComponent<render::SpriteRenderer>();
        for (int level = 0; level < art::kLevelCount; ++level)
            bubble->col_ForRadius.push_back({0.4f + 0.1f * static_cast<float>(level), {0, 0}});
        return o;
    };

    play->panel_Main = UiChild(canvasObject, "panel_Main");
    play->panel_CloseBanner = UiChild(canvasObject, "panel_CloseBanner");
    play->go_Panel_Cheat = UiChild(canvasObject, "go_Panel_Cheat");
    play->image_NextBubble = UiChild(play->panel_Main.get(), "image_NextBubble")->AddComponent<ui::Image>();

    Object* iris = canvasObject->CreateChild("rect_CircleMask", false);
    iris->AddComponent<ui::RectTransform>()->sizeDelta = {200, 200};
    iris->AddComponent<ui::Image>();
    play->rect_CircleMask = iris;

    Object* panel = UiChild(canvasObject, "panel_GameOver", false);
    auto* view = panel->AddComponent<CS_UI_GameOver>();
    view->text_Score = UiText(panel, "text_Score");
    view->text_HighScore = UiText(panel, "text_HighScore");
    view->text_BeatUserPercent = UiText(panel, "text_BeatUserPercent");
    view->panel_NewRecord = UiChild(panel, "panel_NewRecord", false);
    view->go_Score_Title = UiChild(panel, "go_Score_Title", false);
    view->go_Button_Retry = UiChild(panel, "go_Button_Retry");
    view->go_Button_Retry_Wide = UiChild(panel, "go_Button_Retry_Wide", false);
    for (auto [bar, name] : {std::pair{&view->slider_Last, "slider_Last"}, std::pair{&view->slider_Currnet, "slider_Currnet"}})
        *bar = UiChild(panel, name)->AddComponent<ui::Slider>();
    play->panel_GameOver = panel;
    play->UI_GameOver = view;

    play->UI_Share = UiChild(canvasObject, "UI_Share")->AddComponent<CS_UI_Share>();
    play->askReivewPopup = UiChild(canvasObject, "askReivewPopup", false)->AddComponent<CS_AskReivew>();

    play->go_SkinToggle_0 = UiChild(play->panel_Main.get(), "go_SkinToggle_0");
    play->go_SkinToggle_1 = UiChild(play->panel_Main.get(), "go_SkinToggle_1");
    play->image_Pause_Button_Sunset = UiChild(play->panel_Main.get(), "image_Pause_Button_Sunset")->AddComponent<ui::Image>();
    play->image_BestScore_Bg = UiChild(play->panel_Main.get(), "image_BestScore_Bg")->AddComponent<ui::Image>();
    play->image_NextFruit_Bg = UiChild(play->panel_Main.get(), "image_NextFruit_Bg")->AddComponent<ui::Image>();
    play->sr_Bg = scene.CreateObject("sr_Bg")->AddComponent<render::SpriteRenderer>();
    play->sprites_Bg = {art.bg, art.bgCat};
    play->colors_Bg = {Color::White(), Color::Hex(0xffe0f0)};
    play->sr_CircleOfEvolution = scene.CreateObject("sr_CircleOfEvolution")->AddComponent<render::SpriteRenderer>();
    play->sprite_CircleOfEvolution = {art.box, art.boxSunset};
    play->go_Floor = {scene.CreateObject("go_Floor_Default"), scene.CreateObject("go_Floor_Cat")};

    play->se_GameOver = sound::Sounds().GameOver;
    play->log_Preset_PlayCount = {1, 3};
    play->log_Preset_Score = {100, 500, 1000};
}

} // namespace

void GameOverBoard::SetUp() {
    DriverFixture::SetUp();
    Start();
    world = std::make_unique<physics::PhysicsWorld>();
    world->Install(app->engine());
    // The start-up ends by switching to the game scene: this board stands in for it.
    SceneManager::Register("Scene_Game", BuildBoard);
    for (int i = 0; i < 400 && !CS_PlayController::PlayController; ++i) Frames(1);
    Frames(2);
    ASSERT_TRUE(CS_PlayController::PlayController) << "the board did not load";
    ASSERT_EQ(Play().pool_Bubble.size(), static_cast<size_t>(CS_PlayController::kPoolSize));
    ASSERT_TRUE(CS_GameInstance::GameInstance);
    Record().SoundOn = Record().MusicOn = Record().VibrationOn = true;
    State();   // drains the log, effects and haptics of the start
}

void GameOverBoard::TearDown() {
    DriverFixture::TearDown();
    world.reset();
}

UserData_Common& GameOverBoard::Record() { return CS_GameInstance::GameInstance->save_Common; }

CS_Bubble* GameOverBoard::Place(int index, int level, Vec2 at, bool dynamic, bool freshlyDropped) {
    CS_Bubble* bubble = Play().pool_Bubble.at(static_cast<size_t>(index));
    bubble->gameObject()->SetActive(true);
    bubble->gameObject()->SetPosition({at.x, at.y, 0});
    bubble->myNumber = level;
    bubble->Refresh();
    bubble->rb->SetBodyType(dynamic ? physics::RigidbodyType2D::Dynamic : physics::RigidbodyType2D::Kinematic);
    bubble->col->SetIsTrigger(false);
    bubble->isNeverCrashedAnything = freshlyDropped;
    Play().list_Active_Bubbles.push_back(bubble);
    return bubble;
}

void GameOverBoard::DealHeldAndNext(int heldIndex, int nextIndex) {
    CS_Bubble* held = Play().pool_Bubble.at(static_cast<size_t>(heldIndex));
    held->gameObject()->SetActive(true);
    held->gameObject()->SetPosition(Play().gameObject()->position());
    held->myNumber = 1;
    held->Refresh();
    held->rb->SetBodyType(physics::RigidbodyType2D::Kinematic);
    held->col->SetIsTrigger(true);
    Play().CurrentBubble = held;

    CS_Bubble* next = Play().pool_Bubble.at(static_cast<size_t>(nextIndex));
    next->gameObject()->SetActive(true);
    next->gameObject()->SetPosition({10000, 10000, 10000});
    next->myNumber = 2;
    next->Refresh();
    next->rb->SetBodyType(physics::RigidbodyType2D::Kinematic);
    next->col->SetEnabled(false);
    Play().nextBubble = next;
}

int GameOverBoard::FramesUntilStage(int stage, int limit) {
    for (int n = 0; n <= limit; ++n) {
        if (Play().gameOverStage >= stage) return n;
        Frames(1);
    }
    return -1;
}

void GameOverBoard::FinishRecordCheck() {
    // The record check belongs to the backend and may take a few frames; when it has not called
    // back by then (or does not exist yet), the test stands in for its end.
    for (int n = 0; n < 30 && !Play().panel_GameOver->activeSelf(); ++n) Frames(1);
    if (!Play().panel_GameOver->activeSelf()) Play().GameOver_AfterNewRecordCheck();
}

std::vector<std::string> GameOverBoard::NewEvents(const std::string& file, const std::string& key) {
    const std::vector<nlohmann::json> lines = sdk::EventLog::ReadLines(folder / file);
    std::vector<std::string> names;
    size_t& seen = eventsSeen[file];
    for (size_t i = seen; i < lines.size(); ++i) {
        std::string name = lines[i].value(key, "");
        if (lines[i].contains("service")) name = lines[i]["service"].get<std::string>() + ":" + name;
        names.push_back(name);
    }
    seen = lines.size();
    return names;
}

nlohmann::json GameOverBoard::SavedRecord() {
    std::ifstream in(folder / "UserData_Common.json");
    return nlohmann::json::parse(in, nullptr, false);
}
