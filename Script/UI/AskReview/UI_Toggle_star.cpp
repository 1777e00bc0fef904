#include "Script/UI/AskReview/UI_Toggle_star.h"

#include "Script/UI/AskReview/CS_AskReivew.h"
#include "platform/engine/Object.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"

void UI_Toggle_star::Start() {
    askReivewPopup = gameObject()->GetComponentInParent<CS_AskReivew>();
    image_Toggle = gameObject()->GetComponent<mb::ui::Image>();
    b_On = false;
    Refresh();
}

void UI_Toggle_star::Click_This() {
    if (askReivewPopup) askReivewPopup->ChangeCountStart(myIndex + 1);
}

void UI_Toggle_star::Refresh() {
    if (image_Toggle) image_Toggle->sprite = sprites_Toggle[b_On ? 1 : 0];
}
