#include "Script/UI/AskReview/CS_AskReivew.h"

#include "Script/StoreLinks.h"
#include "Script/UI/AskReview/UI_Toggle_star.h"
#include "platform/engine/Object.h"
#include "platform/ui/Button.h"

void CS_AskReivew::Start() {
    count_Star = 0;
    if (button_Review) button_Review->interactable = false;
}

void CS_AskReivew::ChangeCountStart(int new_Count) {
    count_Star = new_Count;
    if (button_Review) button_Review->interactable = true;
    for (UI_Toggle_star* star : toggle_Stars) {
        if (!star) continue;
        star->b_On = star->myIndex < new_Count;
        star->Refresh();
    }
}

void CS_AskReivew::Click_Review() {
    if (count_Star >= 4) {
        OpenStoreLink(ThisAppStorePage(), "Click_Review");
    } else if (go_Panel_ThanksForReview) {
        go_Panel_ThanksForReview->SetActive(true);
    }
    gameObject()->SetActive(false);
}
