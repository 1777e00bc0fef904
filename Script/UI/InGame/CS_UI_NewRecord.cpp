#include "Script/UI/InGame/CS_UI_NewRecord.h"

#include "platform/engine/Object.h"
#include "platform/ui/Text.h"

#include <climits>

void CS_UI_NewRecord::Awake() {
    if (panel_NewRecordFail) panel_NewRecordFail->SetActive(false);
}

std::string CS_UI_NewRecord::RankText(int rank) {
    // INT_MAX has no one-based form in an int; it reads as the plain index rather than wrapping.
    if (rank < 0) return "----";
    return rank == INT_MAX ? std::to_string(rank) : std::to_string(rank + 1);
}

void CS_UI_NewRecord::Refresh(int rank_Current, int score_Current, int rank_Last, int score_Last) {
    if (text_Current_Rank) text_Current_Rank->text = RankText(rank_Current);
    if (text_Current_Score) text_Current_Score->text = std::to_string(score_Current);
    if (text_Last_Rank) text_Last_Rank->text = RankText(rank_Last);
    if (text_Last_Score) text_Last_Score->text = std::to_string(score_Last);
}
