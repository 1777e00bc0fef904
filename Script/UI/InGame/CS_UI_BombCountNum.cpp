// The bomb-count badge: reads the bombs in hand from the live play controller.
#include "Script/UI/InGame/CS_UI_BombCountNum.h"

#include "Script/Game/CS_PlayController.h"
#include "platform/engine/Object.h"
#include "platform/ui/Text.h"

#include <string>

void CS_UI_BombCountNum::Start() { Refresh(); }

void CS_UI_BombCountNum::Refresh() {
    const CS_PlayController* pc = CS_PlayController::PlayController.get();
    const int bombs = pc ? pc->Bomb : 0;
    if (bombs < 1) {
        gameObject()->SetActive(false);
        return;
    }
    gameObject()->SetActive(true);
    if (text_Num) text_Num->text = "x" + std::to_string(bombs);
}
