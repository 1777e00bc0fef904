// The weekly ranking panel of the master user interface. Each opening reads the player's season
// best, the rank information and the top 10 anew, shows up to ten rows with competition ranks
// (the first three on their own backgrounds), the player's own row below the list (the real
// place when the player is among the ten, else an estimate) and the time left until the week
// turns on Sunday 00:00 UTC. It only reads; closing is the layout's button, which hides the
// panel's object.
#pragma once

#include "Script/RankingRecords.h"
#include "platform/device/Clock.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <string>
#include <vector>

class CS_FirebaseController;
class CS_Ranking_Slide;
namespace mb::ui {
class ScrollRect;
class Text;
}

/// The ranking period; the board is weekly whatever is asked.
enum class RankType { day = 0, week = 1, month = 2 };

class CS_Ranking_Panel : public mb::engine::Component {
public:
    /// The live panel, or empty. Registered when the panel is created.
    static mb::engine::Ref<CS_Ranking_Panel> instance;

    mb::engine::Ref<CS_FirebaseController> _FBC;
    /// The list rows, first place first; the first 10 are used.
    std::vector<CS_Ranking_Slide*> rankingSlide_Top10;
    /// The own row below the list.
    CS_Ranking_Slide* rankkingSlide_Mine = nullptr;
    UserScore myUserScore;
    RankInfo Rankinfo;
    /// The panel's content, hidden while loading.
    mb::engine::Ref<mb::engine::Object> go_Ranking_Popup;
    mb::ui::Text* text_RemainTime = nullptr;
    mb::ui::ScrollRect* scrollRect = nullptr;

    /// Opens the panel and starts reading. Main thread.
    void OpenRanking();

    /// The next Sunday 00:00:00 after `currentDate` (a Sunday gives the following one); UTC.
    static mb::device::TimePoint GetNextSundayMidnight(mb::device::TimePoint currentDate);
    /// The time left until the next Sunday 00:00 UTC by the device's clock, as days, hours and
    /// minutes in the current language ("2d 3h 4m" in English). Main thread.
    static std::string CalculateTimeUntilNextSundayMidnight();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    mb::engine::Sequence CRT_OpenRanking();
    mb::engine::Sequence CRT_LoadTop10(RankType type);
    static void ShowNetworkError();
};
