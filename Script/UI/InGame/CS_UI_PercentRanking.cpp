// The label widget's fill. The nickname comes from the backend controller; before it exists
// (or before the name is read) the labels show an empty name rather than a stale one.
#include "Script/UI/InGame/CS_UI_PercentRanking.h"

#include "Script/CS_FirebaseController.h"
#include "platform/engine/Object.h"
#include "platform/ui/Text.h"

std::string CS_UI_PercentRanking::PercentText(int num) { return "TOP " + std::to_string(num) + "%"; }

void CS_UI_PercentRanking::Refresh(int num) {
    gameObject()->SetActive(true);
    std::string shown;
    if (isNickName) {
        if (CS_FirebaseController* backend = CS_FirebaseController::FirebaseController.get()) shown = backend->userName;
    } else {
        shown = PercentText(num);
    }
    for (mb::ui::Text* label : text_Num)
        if (label) label->text = shown;
}
