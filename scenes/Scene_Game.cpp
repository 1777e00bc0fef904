// The game scene: loaded on top of the master scene for every game. It holds the physics
// world, the camera, the box with its walls and floor, the danger line, the play controller
// at the spawn point with its piece and merge-effect templates, and the play screen's canvas.
// Every size and place is chosen here once (scenes/GameUi.h).
#include "Script/Camera/BackgroundCover.h"
#include "Script/Camera/CameraScreenResolution.h"
#include "Script/Camera/TargetFps.h"
#include "Script/Game/CS_Bubble.h"
#include "Script/Game/CS_AutoPlay.h"
#include "Script/Game/CS_DifficultyController.h"
#include "Script/Game/CS_DragInputController.h"
#include "Script/Game/CS_Eff_MergeBubble.h"
#include "Script/Game/CS_PieceSizeWatcher.h"
#include "Script/Game/CS_PlayController.h"
#include "Script/UI/AskReview/CS_AskReivew.h"
#include "Script/UI/CS_UI_GameOver.h"
#include "Script/UI/InGame/CS_UI_NewRecord.h"
#include "Script/UI/InGame/CS_UI_PercentRanking.h"
#include "Script/UI/InGame/CS_UI_Share.h"
#include "Script/CS_TextBinder.h"
#include "Script/Game/CS_Sound_Controller.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEventPanel.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "scenes/Fonts.h"
#include "scenes/GameUi.h"
#include "scenes/GameUiParts.h"
#include "scenes/UiParts.h"
#include "scenes/SettingsUi.h"
#include "Script/UI/CS_Panel_Settings.h"
#include "Script/UI/CS_PauseButton.h"
#include "scenes/BombUi.h"
#include "scenes/CheatUi.h"
#include "scenes/NewAnimalUi.h"
#include "scenes/PlayLayout.h"
#include "scenes/ReviewUi.h"
#include "scenes/art/Art.h"
#include "scenes/art/BombArt.h"
#include "scenes/art/Brush.h"
#include "scenes/sound/SoundBank.h"

#include <algorithm>
#include <cmath>

using namespace mb;
using namespace mb::engine;
namespace L = game_layout;

namespace {

// Draw order of the world sprites; pieces use 1 .. 11 (smaller levels in front).
constexpr int kOrderBg = -100;
constexpr int kOrderBox = -50;
constexpr int kOrderGuide = -10;
constexpr int kOrderFrame = 20;
constexpr int kOrderLine = 30;
constexpr int kOrderEffect = 40;
constexpr int kOrderChart = 25;

// The game-over column (screenshot, card, banner) is laid out for a canvas 1920 units tall; on
// a shorter canvas (a landscape window) it is shrunk to fit.
constexpr float kGameOverColumnHeight = 1900;

render::SpriteRenderer* WorldSprite(Object* o, const art::SpritePtr& sprite, int order) {
    auto* sr = o->AddComponent<render::SpriteRenderer>();
    sr->sprite = sprite;
    sr->sortingOrder = order;
    return sr;
}

render::SpriteRenderer* WorldSprite(Scene& scene, const char* name, const art::SpritePtr& sprite, int order, Vec3 at,
                                    Vec3 scale = {1, 1, 1}) {
    Object* o = scene.CreateObject(name);
    o->SetPosition(at);
    o->transform().localScale = scale;
    return WorldSprite(o, sprite, order);
}

void StaticBox(Scene& scene, const char* name, Vec2 centre, Vec2 size) {
    Object* o = scene.CreateObject(name);
    o->SetPosition({centre.x, centre.y, 0});
    auto* box = o->AddComponent<physics::BoxCollider2D>();
    box->SetSize(size);
    box->SetFriction(L::kPieceFriction);
    box->SetRestitution(0);
}

// The iris: a black cover with a round hole, 240 canvas units across at scale 1, the hole's
// edge 0.8 of its half-width; four black bands around it keep the screen covered at any scale.
const art::SpritePtr& IrisHole() {
    static const art::SpritePtr hole = art::Bake("iris_hole", 128, 128, 100, [](render::Painter& p) {
        p.FillRing({64, 64}, 51, 100, render::Paint::Solid(Color::Black()));
    });
    return hole;
}

Object* MakeIris(Object* parent) {
    const art::SpritePtr& hole = IrisHole();
    Object* iris = parent->CreateChild("rect_CircleMask", false);
    PlaceRect(iris, {0.5f, 0.5f}, {0, 0}, {240, 240});
    auto* image = iris->AddComponent<ui::Image>();
    image->sprite = hole;
    const float far = 6000;
    const struct {
        const char* name;
        Vec2 at, size;
    } bands[] = {{"band_Top", {0, 120 + far / 2}, {240 + 2 * far, far}},
                 {"band_Bottom", {0, -120 - far / 2}, {240 + 2 * far, far}},
                 {"band_Left", {-120 - far / 2, 0}, {far, 240}},
                 {"band_Right", {120 + far / 2, 0}, {far, 240}}};
    for (const auto& band : bands) {
        Object* o = iris->CreateChild(band.name);
        PlaceRect(o, {0.5f, 0.5f}, band.at, band.size);
        o->AddComponent<ui::Image>()->color = Color::Black();
    }
    return iris;
}

ui::Button* TextButton(Object* parent, const char* name, Vec2 at, Vec2 size, const art::SpritePtr& sprite,
                       std::function<void()> onClick) {
    Object* o = parent->CreateChild(name);
    PlaceRect(o, {0.5f, 0.5f}, at, size);
    o->AddComponent<ui::Image>()->sprite = sprite;
    auto* button = o->AddComponent<ui::Button>();
    button->onClick = std::move(onClick);
    return button;
}

// An icon button with its caption under it.
ui::Button* IconButton(Object* parent, const char* name, Vec2 anchor, Vec2 at, float size, const art::SpritePtr& sprite,
                       const char* key, std::function<void()> onClick, float captionWidth = 0) {
    Object* o = parent->CreateChild(name);
    PlaceRect(o, anchor, at, {size, size});
    o->AddComponent<ui::Image>()->sprite = sprite;
    auto* button = o->AddComponent<ui::Button>();
    button->onClick = std::move(onClick);
    if (captionWidth <= 0) captionWidth = size + 80;
    if (key) OverScenery(Caption(o, "caption", {0.5f, 0}, {0, -24}, {captionWidth, 48}, 36, key, Color::Hex(0x5a3a22)));
    return button;
}

std::vector<BubbleRadiusTemplate> RadiusTemplates() {
    std::vector<BubbleRadiusTemplate> list;
    for (float r : L::kPieceRadius) list.push_back({r, {0, 0}});
    return list;
}

Object* MakePiece(Object* parent) {
    Object* o = parent->CreateChild("Bubble", false);
    auto* rb = o->AddComponent<physics::Rigidbody2D>();
    rb->SetMass(CS_Bubble::kMass);
    rb->SetDrag(L::kPieceDrag);
    rb->SetAngularDrag(L::kPieceAngularDrag);
    auto* col = o->AddComponent<physics::CircleCollider2D>();
    col->SetFriction(L::kPieceFriction);
    col->SetRestitution(L::kPieceBounce);
    Object* face = o->CreateChild("sr_Main");
    auto* sr = face->AddComponent<render::SpriteRenderer>();
    auto* bubble = o->AddComponent<CS_Bubble>();
    bubble->sr_Main = sr;
    bubble->col_ForRadius = RadiusTemplates();
    return o;
}

Object* MakeMergeEffect(Object* parent) {
    const art::ArtBook& art = art::Art();
    Object* o = parent->CreateChild("eff_MergeBubble");
    auto* effect = o->AddComponent<CS_Eff_MergeBubble>();
    Object* spark = o->CreateChild("spark", false);
    effect->particles.push_back(WorldSprite(spark, art.mergeSpark, kOrderEffect));
    constexpr int kDots = 8;
    for (int i = 0; i < kDots; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kDots;
        Object* dot = o->CreateChild("dot", false);
        dot->transform().localPosition = {std::cos(a) * 1.1f, std::sin(a) * 1.1f, 0};
        effect->particles.push_back(WorldSprite(dot, art.mergeDot, kOrderEffect));
    }
    return o;
}

} // namespace

void BuildSceneGame(Scene& scene) {
    const art::ArtBook& art = art::Art();
    const sound::SoundBank& sounds = sound::Sounds();
    ShowPieceFacesForScreen();

    // The world first: every body and collider made from here on joins it.
    scene.CreateObject("PhysicsWorld")->AddComponent<GamePhysicsWorld>();

    Object* cameraObject = scene.CreateObject("Main Camera");
    cameraObject->SetPosition({0, L::kCameraY, -10});
    auto* camera = cameraObject->AddComponent<render::Camera>();
    camera->orthographicSize = L::kCameraHalfHeight;
    camera->backgroundColor = Color::Hex(0xf6e7c8);
    // Portrait, fitted to the width on screens narrower than 9:16 and kept on its centre, so the
    // box with its floor stays in view and inside the game-over picture whatever the shape.
    auto* fit = cameraObject->AddComponent<CameraScreenResolution>();
    fit->IsVerticalMode = true;
    fit->OverScan = true;
    fit->WantedScreenX = L::kCameraHalfHeight * 9.0f / 16.0f;
    fit->WantedScreenY = L::kCameraHalfHeight;
    fit->adaptPositionY = 0;
    cameraObject->AddComponent<TargetFps>();

    // The box art is 320 x 400 px at 40 px per unit with 18 px walls; it is stretched so that
    // its hole is exactly the play area (x from -5 to 5, kFloorY up to kBoxTopY).
    constexpr float kArtPpu = 40, kArtW = 320, kArtH = 400, kArtWall = 18;
    const Vec3 boxScale{2 * L::kBoxHalfWidth / ((kArtW - 2 * kArtWall) / kArtPpu),
                        (L::kBoxTopY - L::kFloorY) / ((kArtH - kArtWall) / kArtPpu), 1};
    const float holeBottomBelowCentre = (kArtH / 2 - kArtWall) / kArtPpu * boxScale.y;
    const Vec3 boxCentre{0, L::kFloorY + holeBottomBelowCentre, 0};
    const float boxBottom = boxCentre.y - kArtH / 2 / kArtPpu * boxScale.y;
    const Vec3 bgScale = Vec3{1, 1, 1} * (L::kCameraHalfHeight / 9.6f);
    auto* bg = WorldSprite(scene, "sr_Bg", art.bg, kOrderBg, {0, L::kCameraY, 0}, bgScale);
    auto* bgSunset = WorldSprite(scene, "sr_Bg_Sunset", art.bgSunset, kOrderBg + 1, {0, L::kCameraY, 0}, bgScale);
    // The pictures are 9:16; their edges run on past them on any other shape, so no bare bars show.
    for (auto* picture : {bg, bgSunset}) picture->gameObject()->AddComponent<BackgroundCover>()->source = picture;
    auto* box = WorldSprite(scene, "sr_Box", art.box, kOrderBox, boxCentre, boxScale);
    auto* boxSunset = WorldSprite(scene, "sr_Box_Sunset", art.boxSunset, kOrderBox + 1, boxCentre, boxScale);
    auto* frame = WorldSprite(scene, "sr_BoxFrame", art.boxFrame, kOrderFrame, boxCentre, boxScale);
    auto* frameSunset = WorldSprite(scene, "sr_BoxFrame_Sunset", art.boxFrameSunset, kOrderFrame + 1, boxCentre, boxScale);
    // The floor's strip tucks 0.15 units under the box and shows kFloorBelowBox below it.
    constexpr float kFloorArtH = 48;
    const Vec3 floorAt{0, boxBottom + 0.15f, 0};
    const Vec3 floorScale{kArtW / kArtPpu * boxScale.x / 10 * 1.04f, (0.15f + L::kFloorBelowBox) / (kFloorArtH / kArtPpu), 1};
    auto* floor = WorldSprite(scene, "go_Floor", art.floor, kOrderBox - 1, floorAt, floorScale);
    auto* floorCat = WorldSprite(scene, "go_Floor_Cat", art.floorCat, kOrderBox - 1, floorAt, floorScale);

    // The level chart hangs just under the floor, in the upper part of the strip down to the
    // bottom of the view (the skin toggle keeps the lower corner), shrunk when the strip is low.
    const float floorBottom = floorAt.y - kFloorArtH / kArtPpu * floorScale.y;
    const float viewBottom = L::kCameraY - L::kCameraHalfHeight;
    const float chartHeight = art.levelChart[art::kSkinDefault]->worldSize().y;
    const float chartScale = std::clamp((floorBottom - viewBottom) * 0.45f / chartHeight, 0.2f, 1.0f);
    const float chartGap = 0.3f * chartScale;
    auto* chart = WorldSprite(scene, "sr_CircleOfEvolution", art.levelChart[art::kSkinDefault], kOrderChart,
                              {0, floorBottom - chartGap - chartHeight * chartScale / 2, 0}, {chartScale, chartScale, 1});

    // Walls and floor: static colliders, the walls' inner faces at x = -5 and 5. They reach far
    // above the box so that a piece pushed up by a blast still falls back in.
    StaticBox(scene, "Wall_Left", {-L::kBoxHalfWidth - 0.5f, 8}, {1, 30});
    StaticBox(scene, "Wall_Right", {L::kBoxHalfWidth + 0.5f, 8}, {1, 30});
    StaticBox(scene, "Floor", {0, L::kFloorY - 0.5f}, {2 * L::kBoxHalfWidth + 2, 1});

    Object* line = scene.CreateObject("trs_GameOverLine");
    line->SetPosition({0, L::kDangerLineY, 0});
    auto* lineSprite = WorldSprite(line->CreateChild("gameOverLine"), art.dangerLine, kOrderLine);

    Object* guide = scene.CreateObject("go_GuideLine", false);
    WorldSprite(guide, art.guideLine, kOrderGuide);

    Object* rootBubble = scene.CreateObject("root_Bubble");

    // The controller sits at the spawn point.
    Object* controllerObject = scene.CreateObject("CS_PlayController");
    controllerObject->SetPosition({0, L::kSpawnY, 0});
    auto* pc = controllerObject->AddComponent<CS_PlayController>();
    pc->trs_GameOverLine = line;
    pc->prf_Bubble = MakePiece;
    pc->prf_Eff_MergeBubble = MakeMergeEffect;
    pc->root_Bubble = rootBubble;
    pc->go_GuideLine = guide;
    pc->MTLI_Bubble_Default = std::make_shared<render::Material>("MTLI_Bubble_Default", art::kPieceHighlightKind);
    pc->MTLI_Bubble_Selected = std::make_shared<render::Material>("MTLI_Bubble_Selected", art::kPieceSelectedKind);
    pc->MTLI_Bubble_Selected->SetFloat("_HitEffectBlend", 1);
    pc->se_Bubble_Crash = sounds.BubbleCrash;
    pc->se_Bubble_Pop = sounds.BubblePop;
    pc->se_GameOver = sounds.GameOver;
    // The skin replaces the music pair when the controller starts.
    pc->bgm_InGamePlay = sounds.InGameMusic;
    pc->bgm_InGamePlay_Crisis = sounds.CrisisMusic;
    pc->sr_Bg = bg;
    pc->sr_Bg_Sunset = bgSunset;
    pc->sr_Box = box;
    pc->sr_Box_Sunset = boxSunset;
    pc->sr_BoxFrame = frame;
    pc->sr_BoxFrame_Sunset = frameSunset;
    pc->go_Floor = {floor->gameObject(), floorCat->gameObject()};
    pc->sprites_Bg = {art.bg, art.bgCat};
    pc->colors_Bg = {Color::White(), Color::White()};
    pc->sr_CircleOfEvolution = chart;
    pc->sprite_CircleOfEvolution = {art.levelChart[art::kSkinDefault], art.levelChart[art::kSkinCat]};
    controllerObject->AddComponent<CS_DifficultyController>();
    scene.CreateObject("CS_AutoPlay")->AddComponent<CS_AutoPlay>();   // hides itself off the development machine
    pc->gameOverLine = lineSprite;
    pc->playStatedTime = GameTime();

    // The play screen.
    Object* canvasObject = scene.CreateObject("canvas_Game");
    auto* canvas = canvasObject->AddComponent<ui::Canvas>();
    canvas->referenceResolution = {1080, 1920};
    canvas->matchWidthOrHeight = 0.5f;
    canvasObject->AddComponent<ui::RectTransform>();
    pc->canvas_Game = canvasObject;

    // Presses anywhere on the play area drag the held piece; the buttons above take theirs.
    Object* input = FullScreenImage(canvasObject, "panel_Input", Color{0, 0, 0, 0}, true);
    auto* panel = input->AddComponent<ui::PointerEventPanel>();
    auto* drag = input->AddComponent<CS_DragInputController>();
    panel->onPointerDown = [drag](Vec2) { drag->MouseDown(); };
    panel->onPointerUp = [drag](Vec2) { drag->MouseUp(); };
    pc->panel_Input = input;

    Object* main = canvasObject->CreateChild("panel_Main");
    main->AddComponent<ui::RectTransform>()->Stretch();
    pc->panel_Main = main;
    const Color ink = Color::Hex(0x5a3a22);
    // The score, best, next piece, rank bar and the pause and ranking buttons stand in groups
    // beside the box: one row above the held piece's lane on a tall screen, a column either side
    // of the box on a wide one. Each group shrinks as one where the room is short.
    const play_layout::Layout layout = play_layout::ForScreen();
    auto group = [&](const char* name, Vec2 at) {
        Object* g = main->CreateChild(name);
        PlaceRect(g, {0.5f, 0.5f}, at, {0, 0});
        g->transform().localScale = {layout.topRowScale, layout.topRowScale, 1};
        return g;
    };
    struct HudPlaces {
        Vec2 bestCaption, best, scoreCaption, score, nextCaption, next, rank, rankLabel, pause, ranking;
        Vec2 bestSize, scoreSize, rankSize, rankLabelSize, scoreCaptionSize, bestCaptionSize, nextCaptionSize;
        float captionFont, scoreFont, bestFont, rankFont, nextSize, buttonSize;
    };
    HudPlaces at;
    Object* scoreGroup = group("hud_Score", layout.scoreGroup);
    Object* nextGroup = layout.wide ? group("hud_Next", layout.nextGroup) : scoreGroup;
    // A piece size from the tuning that arrives mid-game changes the lane: the groups move and
    // shrink with it, in the arrangement built.
    auto* sizeWatch = main->AddComponent<CS_PieceSizeWatcher>();
    sizeWatch->sizeLaidOut = CS_PieceSizeWatcher::SizePercent();
    sizeWatch->onSizeChanged = [scoreGroup, nextGroup, wide = layout.wide](float) {
        ShowPieceFacesForScreen();
        const Vec2 screen = render::ScreenSize();
        const play_layout::Layout now = play_layout::ForScreen(screen.x, screen.y, play_layout::LargestHeldRadius(), wide);
        for (auto [g, anchor] : {std::pair{scoreGroup, now.scoreGroup}, std::pair{nextGroup, now.nextGroup}}) {
            g->GetComponent<ui::RectTransform>()->anchoredPosition = anchor;
            g->transform().localScale = {now.topRowScale, now.topRowScale, 1};
        }
    };
    if (layout.wide) {
        at = {{0, -335}, {0, -420}, {0, -40}, {0, -130}, {0, -40}, {0, -170}, {0, -220}, {0, -262}, {-90, -390}, {90, -390},
              {360, 110}, {440, 120}, {420, 30}, {440, 50}, {300, 50}, {360, 46}, {200, 50}, 40, 110, 56, 38, 220, 140};
    } else {
        at = {{-275, -30}, {-275, -100}, {0, -30}, {0, -92}, {290, -30}, {290, -110}, {0, -148}, {0, -176}, {-450, -75}, {450, -75},
              {230, 84}, {260, 84}, {300, 20}, {400, 30}, {260, 50}, {230, 46}, {150, 50}, 36, 80, 50, 28, 130, 110};
    }
    pc->image_BestScore_Bg = Picture(scoreGroup, "image_BestScore_Bg", {0.5f, 0.5f}, at.best, at.bestSize, art.scoreBg);
    pc->text_BestScore = Label(pc->image_BestScore_Bg->gameObject(), "text_BestScore", {0.5f, 0.5f}, {0, 0},
                               at.bestSize - Vec2{20, 14}, at.bestFont, "0", ink);
    pc->tmp_Score = OverScenery(Caption(scoreGroup, "tmp_Score", {0.5f, 0.5f}, at.scoreCaption, at.scoreCaptionSize, at.captionFont, "Score", ink));
    OverScenery(Caption(scoreGroup, "tmp_BestScore", {0.5f, 0.5f}, at.bestCaption, at.bestCaptionSize, at.captionFont, "Best", ink));
    pc->text_Score = OverScenery(Label(scoreGroup, "text_Score", {0.5f, 0.5f}, at.score, at.scoreSize, at.scoreFont, "0", ink));
    pc->image_NextFruit_Bg =
        Picture(nextGroup, "image_NextFruit_Bg", {0.5f, 0.5f}, at.next, {at.nextSize, at.nextSize}, art.nextBubbleBg);
    pc->tmp_NextFruit_Next =
        OverScenery(Caption(nextGroup, "tmp_NextFruit_Next", {0.5f, 0.5f}, at.nextCaption, at.nextCaptionSize, at.captionFont, "Next", ink));
    pc->image_NextBubble = Picture(pc->image_NextFruit_Bg->gameObject(), "image_NextBubble", {0.5f, 0.5f}, {0, 0}, {256, 256}, nullptr);
    const float nextFaceScale = 0.65f * at.nextSize / 220;
    pc->image_NextBubble->gameObject()->transform().localScale = {nextFaceScale, nextFaceScale, 1};
    // The arrows sit just under the held piece's centre, above the box.
    const float heldPieceAbove = (L::kSpawnY - L::kCameraY) * layout.unit;
    pc->go_Tutorial = Label(main, "go_Tutorial", {0.5f, 0.5f}, {0, heldPieceAbove - 45}, {700, 120}, 90, "\u2190  \u2192", ink)->gameObject();

    // The rank bar under the score: the season best as a pale bar, the running score gliding over
    // it, and the share still to beat below.
    auto rankSlider = [&](const char* name, Color track, Color fill) {
        Object* o = scoreGroup->CreateChild(name);
        PlaceRect(o, {0.5f, 0.5f}, at.rank, at.rankSize);
        auto* slider = o->AddComponent<ui::Slider>();
        slider->color = track;
        slider->fillColor = fill;
        slider->raycastTarget = false;
        slider->SetRange(0, 1);
        return o;
    };
    pc->slider_Rank = rankSlider("slider_Rank", Color::Hex(0xe9d3a8), Color::Hex(0xc9a26a));
    pc->slider_Rank_2 = rankSlider("slider_Rank_2", Color{0, 0, 0, 0}, Color::Hex(0xd0452b));
    Object* percent = scoreGroup->CreateChild("PercentRanking", false);   // shown by its first refresh
    PlaceRect(percent, {0.5f, 0.5f}, at.rankLabel, at.rankLabelSize);
    pc->PercentRanking = percent->AddComponent<CS_UI_PercentRanking>();
    pc->PercentRanking->text_Num = {
        OverScenery(Label(percent, "text_Num", {0.5f, 0.5f}, {0, 0}, at.rankLabelSize, at.rankFont, "", ink))};

    Object* start = main->CreateChild("Click_StartButton");
    PlaceRect(start, {0.5f, 0.5f}, {0, 0}, {320, 320});
    start->AddComponent<ui::Image>()->sprite = art.buttons.start;
    auto* startButton = start->AddComponent<ui::Button>();
    startButton->onClick = [pc] { pc->Click_StartButton(); };
    pc->button_Start = startButton;

    // The pause button stops game time and audio (only while time runs) and shows the pause page;
    // the page's continue button hides it and resumes both.
    auto* pauseButton = IconButton(nextGroup, "Click_PauseButton", {0.5f, 0.5f}, at.pause, at.buttonSize, art.buttons.pause, nullptr, {});
    auto* pause = pauseButton->gameObject()->AddComponent<CS_PauseButton>();
    pauseButton->onClick = [pc, pause] {
        if (Time::timeScale() <= 0) return;
        pause->Click_Button();
        pc->Time_Pause();
        if (auto* page = pc->panel_Pause ? pc->panel_Pause->GetComponent<CS_Panel_Settings>() : nullptr) page->OpenThisPage();
    };
    pc->image_Pause_Button_Sunset =
        Picture(pauseButton->gameObject(), "image_Pause_Button_Sunset", {0.5f, 0.5f}, {0, 0}, {at.buttonSize, at.buttonSize},
                art.buttons.pauseSunset);
    IconButton(nextGroup, "Click_OpenRanking", {0.5f, 0.5f}, at.ranking, at.buttonSize, art.buttons.ranking, "Ranking",
               [pc] { pc->Click_OpenRanking(); }, at.buttonSize + 40);

    // The skin toggle in the lower right corner, under the level chart's strip: a plate with the
    // current skin's face on it, and the sunset look of both over them (hidden until the sunset
    // fades them in).
    {
        auto* toggle = IconButton(main, "Click_SkinToggle", {0.5f, 0.5f}, layout.skin, 130, art.buttons.skinToggleBg, "Skin",
                                  [pc] { pc->Click_SkinToggle(); });
        Object* plate = toggle->gameObject();
        plate->transform().localScale = {layout.scale, layout.scale, 1};
        pc->image_SkinToggle_Bg = Picture(plate, "image_SkinToggle_Bg", {0.5f, 0.5f}, {0, 0}, {130, 130}, art.buttons.skinToggleBgSunset);
        pc->image_SkinToggle_Bg->gameObject()->SetActive(false);
        const char* faces[] = {"go_SkinToggle_0", "go_SkinToggle_1"};
        const char* overlays[] = {"image_SkinToggle_0", "image_SkinToggle_1"};
        ui::Image* sunsetFaces[2] = {};
        for (int skin = 0; skin < art::kSkinCount; ++skin) {
            ui::Image* face = Picture(plate, faces[skin], {0.5f, 0.5f}, {0, 0}, {110, 110}, art.buttons.skinToggle[skin]);
            sunsetFaces[skin] = Picture(face->gameObject(), overlays[skin], {0.5f, 0.5f}, {0, 0}, {110, 110},
                                        art.buttons.skinToggleSunset[skin]);
            sunsetFaces[skin]->gameObject()->SetActive(false);
            face->gameObject()->SetActive(skin == art::kSkinDefault);   // the skin decides at start
        }
        pc->go_SkinToggle_0 = sunsetFaces[0]->gameObject()->parent();
        pc->go_SkinToggle_1 = sunsetFaces[1]->gameObject()->parent();
        pc->image_SkinToggle_0 = sunsetFaces[0];
        pc->image_SkinToggle_1 = sunsetFaces[1];
    }

    BuildCheatUi(*pc, *canvasObject, *main);   // the developer panels, in a strip at the bottom
    // The bomb item: its button on the play controls, its pages above them, under the iris.
    BuildBombUi(scene, *pc, *canvasObject, *main);
    // The reward popup over it; it starts after the bomb item and puts its flying bombs there.
    BuildNewAnimalUi(*pc, *canvasObject);

    pc->rect_CircleMask = MakeIris(canvasObject);

    // The game-over panel; the game-over chain fills its view and shows it last. Its column holds
    // the screenshot, the card and the banner, top to bottom.
    Object* over = FullScreenImage(canvasObject, "panel_GameOver", Color::Hex(0x000000, 0.55f), false);
    pc->panel_GameOver = over;
    auto* view = over->AddComponent<CS_UI_GameOver>();
    pc->UI_GameOver = view;
    Object* column = over->CreateChild("panel_GameOverColumn");
    PlaceRect(column, {0.5f, 0.5f}, {0, 0}, {1080, kGameOverColumnHeight});
    {
        const Vec2 screen = render::ScreenSize();
        if (screen.x > 0 && screen.y > 0) {
            const float canvasHeight = screen.y / canvas->scaleFactor();
            const float columnFit = std::min(1.0f, canvasHeight / kGameOverColumnHeight);
            column->transform().localScale = {columnFit, columnFit, 1};
        }
    }
    // The card is 1120 tall with its top at 570: the titles and scores, the two bars, the percent
    // line and the name, then the buttons along its bottom, each clear of the card's rim.
    Object* card = column->CreateChild("panel_Card");
    PlaceRect(card, {0.5f, 0.5f}, {0, 10}, {860, 1120});
    auto* cardImage = card->AddComponent<ui::Image>();
    cardImage->sprite = art.panel;
    cardImage->type = ui::Image::Type::Sliced;
    cardImage->borderScale = 3;
    Caption(card, "tmp_GameOver", {0.5f, 1}, {0, -72}, {700, 60}, 48, "GameOver", ink);
    view->go_Score_Title = Caption(card, "go_Score_Title", {0.5f, 1}, {0, -150}, {700, 80}, 60, "Score", ink)->gameObject();
    view->panel_NewRecord =
        Caption(card, "panel_NewRecord", {0.5f, 1}, {0, -150}, {700, 80}, 60, "NewRecord", Color::Hex(0xd0452b))->gameObject();
    Caption(card, "tmp_HighScore_Title", {0.5f, 1}, {0, -375}, {700, 44}, 36, "BestScore", ink);
    view->text_Score = Label(card, "text_Score", {0.5f, 1}, {0, -275}, {460, 150}, 130, "0", ink);
    view->text_HighScore = Label(card, "text_HighScore", {0.5f, 1}, {0, -432}, {700, 70}, 56, "0", ink);

    // The new-record view's ranks and scores, either side of the score (written only by its
    // refresh), and the missed-record panel in the title's place, hidden when it is created.
    {
        Object* record = card->CreateChild("uI_NewRecord");
        PlaceRect(record, {0.5f, 1}, {0, -275}, {780, 150});
        auto* newRecord = record->AddComponent<CS_UI_NewRecord>();
        const Color soft = Color::Hex(0x8a6a50);
        newRecord->text_Last_Rank = Label(record, "text_Last_Rank", {0.5f, 0.5f}, {-300, 30}, {160, 50}, 36, "", soft);
        newRecord->text_Last_Score = Label(record, "text_Last_Score", {0.5f, 0.5f}, {-300, -30}, {160, 50}, 36, "", soft);
        newRecord->text_Current_Rank = Label(record, "text_Current_Rank", {0.5f, 0.5f}, {300, 30}, {160, 50}, 36, "", ink);
        newRecord->text_Current_Score = Label(record, "text_Current_Score", {0.5f, 0.5f}, {300, -30}, {160, 50}, 36, "", ink);
        Object* fail = card->CreateChild("panel_NewRecordFail");
        PlaceRect(fail, {0.5f, 1}, {0, -150}, {700, 80});
        Caption(fail, "tmp_NewRecordFail", {0.5f, 0.5f}, {0, 0}, {700, 80}, 56, "NewRecordFail", ink);
        newRecord->panel_NewRecordFail = fail;
        pc->uI_NewRecord = newRecord;
    }

    // The two bars: the best score's share of the top score, then this game's.
    auto panelBar = [&](const char* name, const char* key, float fromTop, const art::SpritePtr& fill) {
        Caption(card, (std::string("tmp_") + name).c_str(), {0.5f, 1}, {-320, fromTop}, {170, 44}, 32, key, ink);
        Object* o = card->CreateChild(name);
        PlaceRect(o, {0.5f, 1}, {80, fromTop}, {560, 38});
        auto* bar = o->AddComponent<ui::Slider>();
        bar->background = art.barTrack;
        bar->fillSprite = fill;
        bar->raycastTarget = false;
        bar->SetRange(0, 1);
        return bar;
    };
    view->slider_Last = panelBar("slider_Last", "Best", -515, art.barFillBest);
    view->slider_Currnet = panelBar("slider_Currnet", "Score", -568, art.barFillCurrent);

    view->text_BeatUserPercent = Label(card, "text_BeatUserPercent", {0.5f, 1}, {0, -660}, {740, 100}, 42, "", ink);
    // The fill writes this one; a binder without a key gives it the language's font.
    view->text_BeatUserPercent->gameObject()->AddComponent<CS_TextBinder>();
    // The panel's rank label names the player (the percentage is the text above).
    Object* nickname = card->CreateChild("percentRanking", false);
    PlaceRect(nickname, {0.5f, 1}, {0, -738}, {740, 40});   // between the percent text and the buttons
    view->percentRanking = nickname->AddComponent<CS_UI_PercentRanking>();
    view->percentRanking->isNickName = true;
    view->percentRanking->text_Num = {Label(nickname, "text_Num", {0.5f, 0.5f}, {0, 0}, {740, 40}, 34, "", ink)};
    view->percentRanking->text_Num[0]->font = &NameFont();   // a typed name, in any script, shown as typed
    view->percentRanking->text_Num[0]->plainText = true;
    constexpr float kButtonsY = -390;   // from the card's centre
    view->go_Button_Retry_Wide =
        TextButton(card, "go_Button_Retry_Wide", {0, kButtonsY}, {280, 280}, art.buttons.restart, [pc] { pc->RestartGame(); })->gameObject();
    view->go_Button_Retry =
        TextButton(card, "go_Button_Retry", {0, kButtonsY}, {220, 220}, art.buttons.restart, [pc] { pc->RestartGame(); })->gameObject();
    for (Object* retry : {view->go_Button_Retry_Wide.get(), view->go_Button_Retry.get()})
        WhiteFaced(Caption(retry, "caption", {0.5f, 0}, {0, 44}, {240, 56}, 40, "Restart", Color::White()));

    // The screenshot capture runs on an always-active object; the review prompt waits hidden.
    auto* share = canvasObject->AddComponent<CS_UI_Share>();
    pc->UI_Share = share;
    // The game-over picture stands above the card at the capture's shape (1080 x 1341).
    share->rawImage_ScreenShot = Picture(column, "rawImage_ScreenShot", {0.5f, 0.5f}, {0, 750}, {260, 323}, nullptr);
    IconButton(card, "Click_Share", {0.5f, 0.5f}, {-275, kButtonsY}, 180, art.buttons.share, "Share", [share] { share->Click_Share(); });
    IconButton(card, "Click_OpenRanking", {0.5f, 0.5f}, {275, kButtonsY}, 180, art.buttons.ranking, "Ranking",
               [pc] { pc->Click_OpenRanking(); });

    // The promotional banner under the card, its caption on the ribbon's middle band.
    {
        Object* banner = column->CreateChild("Click_Banner");
        PlaceRect(banner, {0.5f, 0.5f}, {0, -650}, {760, 170});
        banner->AddComponent<ui::Image>()->sprite = art.banner;
        banner->AddComponent<ui::Button>()->onClick = [view] { view->Click_Banner(); };
        Caption(banner, "caption", {0.5f, 0.5f}, {0, 6}, {360, 60}, 40, "MoreGames", Color::White());
    }

    BuildReviewUi(*pc, *canvasObject, *main);
    // Over everything else: loss of focus opens it over the game-over panel too.
    pc->panel_Pause = BuildSettingsPage(canvasObject, pc);

    // Analytics thresholds: the play counts and scores whose first reach is reported.
    pc->log_Preset_PlayCount = {1, 2, 3, 5, 10, 20, 30, 50, 100};
    pc->log_Preset_Score = {100, 300, 500, 1000, 2000, 3000, 5000};
}

void BakeGameSceneArt() { IrisHole(); }
