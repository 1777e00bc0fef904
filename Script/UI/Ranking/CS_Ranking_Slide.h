// One row of the weekly ranking: the rank, the name (on every name label), the score and a
// background that marks the first three places. List rows are typed by the panel; the own row
// below the list is typed Mine by the layout.
#pragma once

#include "platform/engine/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace mb::render { struct Sprite; }
namespace mb::ui {
class Image;
class Text;
}

enum class RankingSlideType { Top10 = 0, Mine = 1, Mine_Top10 = 2 };

class CS_Ranking_Slide : public mb::engine::Component {
public:
    mb::ui::Text* Text_Num = nullptr;
    std::vector<mb::ui::Text*> Text_Name;
    mb::ui::Text* Text_Score = nullptr;
    mb::ui::Image* image_BG = nullptr;
    /// Backgrounds: entries 0, 1, 2 for the first three places, entry 3 for every other.
    std::vector<std::shared_ptr<mb::render::Sprite>> sprite_Top;
    RankingSlideType mySlideType = RankingSlideType::Top10;

    /// Fills the row; `int_Num` is the rank counted from 0 (shown from 1). Main thread.
    void RefreshText(int int_Num, std::string str_Name, int int_Score);

    /// The entry of sprite_Top the background draws (0 to 3), or -1 when it draws none.
    int shownBackground() const;

protected:
    void Awake() override;

private:
    void SetNames(const std::string& name);
};
