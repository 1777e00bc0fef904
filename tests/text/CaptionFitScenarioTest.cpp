// The captions of the pause page's and the game-over panel's buttons, and their titles, in the
// language whose translation of each is the widest, chosen from the settings' language list as a
// player does: every caption fits its rect, and every rect stays inside its card.
#include "Script/Game/CS_PlayController.h"
#include "Script/LocalizedText.h"
#include "platform/data/DataTable.h"
#include "platform/engine/Object.h"
#include "platform/render/Renderer.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"
#include "scenes/Fonts.h"
#include "tests/scenarios/DriverFixture.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

using nlohmann::json;

namespace {

using CaptionFit = DriverFixture;

struct Caption {
    const char* panel;
    const char* card;     // the card it must stay inside
    const char* object;   // the button, or the title itself
    const char* key;
};

// Every bold caption of both panels' buttons, and the panels' titles.
const Caption kCaptions[] = {
    {"panel_Pause", "image_SettingsCard", "tmp_Pause", "Pause"},
    {"panel_Pause", "image_SettingsCard", "Click_ContinueButton", "Continue"},
    {"panel_Pause", "image_SettingsCard", "RestartGameAfterGivingUp", "GiveUp"},
    {"panel_Pause", "image_SettingsCard", "ExitGame", "Exit"},
    {"panel_GameOver", "panel_Card", "tmp_GameOver", "GameOver"},
    {"panel_GameOver", "panel_Card", "go_Score_Title", "Score"},
    {"panel_GameOver", "panel_Card", "go_Button_Retry_Wide", "Restart"},
    {"panel_GameOver", "panel_Card", "Click_Share", "Share"},
    {"panel_GameOver", "panel_Card", "Click_OpenRanking", "Ranking"},
    {"panel_GameOver", "Click_Banner", "Click_Banner", "MoreGames"},
};

// The widest translation of `key` among the 19, drawn in each language's own bold font.
std::string WidestLanguage(const std::string& key) {
    std::ifstream in(std::string(MB_SOURCE_DIR) + "/assets/data/TextTable.tsv", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const mb::data::DataTable table = mb::data::DataTable::Parse("TextTable", all.str());
    std::string widest;
    int widestWidth = -1;
    for (const std::string& code : table.Columns()) {
        mb::ui::TextLayoutRequest r;
        r.text = mb::ui::WithLineBreaks(table.Get(key, code));
        r.font = LanguageFont(code, true);
        r.pixelSize = 40;
        r.script = TextScriptFor(code);
        r.direction = TextDirectionFor(code);
        const int width = mb::ui::RasterizeText(r).width();
        if (width > widestWidth) {
            widestWidth = width;
            widest = code;
        }
    }
    return widest;
}

mb::engine::Object* Under(mb::engine::Object* root, const std::string& name) {
    return root->name() == name ? root : root->FindChild(name);
}

mb::ui::Text* CaptionText(mb::engine::Object* o) {
    if (auto* text = o->GetComponent<mb::ui::Text>()) return text;
    mb::engine::Object* caption = o->FindChild("caption");
    return caption ? caption->GetComponent<mb::ui::Text>() : nullptr;
}

bool Inside(mb::Rect inner, mb::Rect outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

TEST_F(CaptionFit, TheWidestTranslationOfEveryButtonAndTitleFitsInsideItsCard) {
    std::set<std::string> languages = {"ru"};
    for (const Caption& c : kCaptions) languages.insert(WidestLanguage(c.key));

    Start({"--lang", "en_US", "--size", "540x960"});
    for (int i = 0; i < 120 && State()["activeScene"] != "Scene_Game"; ++i) Frames(10);
    ASSERT_EQ(State()["activeScene"], "Scene_Game");
    Frames(120);
    Send({{"op", "gameOver"}});
    for (int i = 0; i < 60 && State()["gameOver"]["stage"] != "panelShown"; ++i) Frames(10);
    ASSERT_EQ(State()["gameOver"]["stage"], "panelShown");
    // Losing the focus opens the pause page over the panel: both show at once.
    Send({{"op", "focus"}, {"value", false}});
    Frames(2);
    json panels = State()["panels"];
    ASSERT_TRUE(panels["pause"].get<bool>());
    ASSERT_TRUE(panels["gameOver"].get<bool>());

    mb::engine::Object* canvas = CS_PlayController::PlayController->canvas_Game.get();
    ASSERT_NE(canvas, nullptr);
    for (const std::string& code : languages) {
        SCOPED_TRACE(code);
        Send({{"op", "click"}, {"name", "dropdown_Language"}});
        Frames(1);
        Send({{"op", "click"}, {"name", "Item_" + code}});
        Frames(2);
        ASSERT_EQ(State()["localeCode"], code);
        mb::render::Renderer::Current()->Capture();   // draws the frame: every text lays itself out

        for (const Caption& c : kCaptions) {
            SCOPED_TRACE(c.object);
            mb::engine::Object* panel = Under(canvas, c.panel);
            ASSERT_NE(panel, nullptr);
            mb::engine::Object* card = Under(panel, c.card);
            ASSERT_NE(card, nullptr);
            mb::engine::Object* o = Under(card, c.object);
            ASSERT_NE(o, nullptr);
            mb::ui::Text* text = CaptionText(o);
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->text, mb::ui::WithLineBreaks(GetLocalizedText(c.key)));
            const mb::Rect rect = text->gameObject()->GetComponent<mb::ui::RectTransform>()->screenRect();
            const mb::render::RgbaImage* image = text->cachedImage();
            ASSERT_NE(image, nullptr);
            ASSERT_FALSE(image->empty());
            EXPECT_LE(image->width(), std::floor(rect.w) + 1) << text->text << " at " << text->builtRequest().pixelSize << " px";
            if (mb::ui::WrapText(text->builtRequest()).size() > 1) {
                EXPECT_LE(image->height(), std::floor(rect.h) + 1) << text->text;
            }
            const mb::Rect cardRect = card->GetComponent<mb::ui::RectTransform>()->screenRect();
            EXPECT_TRUE(Inside(rect, cardRect)) << "the caption's rect reaches past its card";
        }
    }
}

} // namespace
