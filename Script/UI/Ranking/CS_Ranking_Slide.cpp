// Ranking rows.
#include "Script/UI/Ranking/CS_Ranking_Slide.h"

#include "Script/CS_FirebaseController.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <cstdint>

void CS_Ranking_Slide::Awake() {
    if (mySlideType == RankingSlideType::Mine && image_BG) image_BG->SetEnabled(true);
}

void CS_Ranking_Slide::SetNames(const std::string& name) {
    for (mb::ui::Text* text : Text_Name)
        if (text) text->text = name;
}

void CS_Ranking_Slide::RefreshText(int int_Num, std::string str_Name, int int_Score) {
    // Widened: the estimate of a far-off player may be the largest int.
    if (Text_Num) Text_Num->text = std::to_string(static_cast<int64_t>(int_Num) + 1);
    SetNames(str_Name);
    if (Text_Score) Text_Score->text = std::to_string(int_Score);

    const std::string ownName = CS_FirebaseController::FirebaseController
                                    ? CS_FirebaseController::FirebaseController->userName
                                    : std::string();
    switch (mySlideType) {
    case RankingSlideType::Top10:
    case RankingSlideType::Mine_Top10:
        if (image_BG) {
            image_BG->SetEnabled(true);
            const size_t entry = int_Num >= 0 && int_Num <= 2 ? static_cast<size_t>(int_Num) : 3;
            if (entry < sprite_Top.size()) image_BG->sprite = sprite_Top[entry];
        }
        if (mySlideType == RankingSlideType::Mine_Top10) SetNames(ownName);
        break;
    case RankingSlideType::Mine:
        if (image_BG) image_BG->SetEnabled(false);
        SetNames(ownName);
        break;
    }
}

int CS_Ranking_Slide::shownBackground() const {
    if (!image_BG || !image_BG->enabled() || !image_BG->sprite) return -1;
    for (size_t i = 0; i < sprite_Top.size(); ++i)
        if (sprite_Top[i] == image_BG->sprite) return static_cast<int>(i);
    return -1;
}
