// The new-record view's four labels: this game's rank and score and the last ones, and the panel
// shown when the record was missed. It hides that panel when it is created; the labels are
// written only through Refresh.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <string>

namespace mb::ui { class Text; }

class CS_UI_NewRecord : public mb::engine::Component {
public:
    mb::ui::Text* text_Current_Rank = nullptr;
    mb::ui::Text* text_Current_Score = nullptr;
    mb::ui::Text* text_Last_Rank = nullptr;
    mb::ui::Text* text_Last_Score = nullptr;
    mb::engine::Ref<mb::engine::Object> panel_NewRecordFail;

    /// Fills the labels: ranks are zero-based indices shown one-based ("----" below 0), scores in
    /// decimal. Main thread.
    void Refresh(int rank_Current, int score_Current, int rank_Last, int score_Last);
    /// A rank index as the labels show it.
    static std::string RankText(int rank);

protected:
    void Awake() override;
};
