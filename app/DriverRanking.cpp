// The driver's view of the ranking panel: whether it shows, its rows as drawn and the countdown.
#include "app/HeadlessDriver.h"

#include "Script/UI/Ranking/CS_Ranking_Panel.h"
#include "Script/UI/Ranking/CS_Ranking_Slide.h"
#include "platform/engine/Object.h"
#include "platform/ui/Text.h"

using nlohmann::json;

namespace {

std::string TextOf(const mb::ui::Text* text) { return text ? text->text : std::string(); }

// What a row shows: its rank and score as drawn (numbers when they read as one) and its name.
json RowJson(const CS_Ranking_Slide& row) {
    auto number = [](const std::string& text) -> json {
        try {
            size_t used = 0;
            const long long value = std::stoll(text, &used);
            if (used == text.size()) return value;
        } catch (const std::exception&) {
        }
        return text;
    };
    return {{"rank", number(TextOf(row.Text_Num))},
            {"name", row.Text_Name.empty() ? std::string() : TextOf(row.Text_Name.front())},
            {"score", number(TextOf(row.Text_Score))}};
}

void AddRankingState(json& state) {
    CS_Ranking_Panel* panel = CS_Ranking_Panel::instance.get();
    if (!panel || !panel->gameObject()->activeInHierarchy()) {
        state["ranking"] = nullptr;
        return;
    }
    json rows = json::array();
    for (size_t i = 0; i < 10 && i < panel->rankingSlide_Top10.size(); ++i) {
        const CS_Ranking_Slide* row = panel->rankingSlide_Top10[i];
        if (!row || !row->gameObject()->activeSelf()) continue;
        json r = RowJson(*row);
        r["type"] = row->mySlideType == RankingSlideType::Mine_Top10 ? "Mine_Top10" : "Top10";
        const int background = row->shownBackground();
        r["medal"] = background >= 0 ? json(background) : json(nullptr);
        rows.push_back(std::move(r));
    }
    const CS_Ranking_Slide* mine = panel->rankkingSlide_Mine;
    state["ranking"] = {
        {"loading", !panel->go_Ranking_Popup || !panel->go_Ranking_Popup->activeSelf()},
        {"rows", rows},
        {"mine", mine && mine->gameObject()->activeSelf() ? RowJson(*mine) : json(nullptr)},
        {"remainTime", TextOf(panel->text_RemainTime)}};
}

} // namespace

void AddRankingDriver(HeadlessDriver& driver) { driver.AddStateSection(AddRankingState); }
