// The drop-down list: options are plain strings; rows beyond them hide, and the caption copies
// the chosen row's font so that each language's name is drawn in a face that has its letters.
#include "platform/ui/Dropdown.h"

#include "platform/engine/Object.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace mb::ui {

void Dropdown::ClearOptions() {
    options_.clear();
    for (Text* text : itemTexts)
        if (text) text->gameObject()->parent()->SetActive(false);
    ShowCaption();
}

void Dropdown::AddOption(const std::string& label) {
    const size_t row = options_.size();
    options_.push_back(label);
    if (row < itemTexts.size() && itemTexts[row]) {
        itemTexts[row]->text = label;
        itemTexts[row]->gameObject()->parent()->SetActive(true);
    }
    ShowCaption();
}

void Dropdown::SetValue(int index) {
    const int last = std::max(0, static_cast<int>(options_.size()) - 1);
    index = std::clamp(index, 0, last);
    const bool changed = index != value_;
    value_ = index;
    ShowCaption();
    if (changed && onValueChanged) onValueChanged(value_);
}

void Dropdown::Select(int index) {
    if (index < 0 || index >= static_cast<int>(options_.size())) return;
    if (list) list->SetActive(false);
    SetValue(index);
}

void Dropdown::Toggle() {
    if (list) list->SetActive(!list->activeSelf());
}

void Dropdown::ShowCaption() {
    if (!captionText) return;
    if (value_ < 0 || value_ >= static_cast<int>(options_.size())) {
        captionText->text = "";
        return;
    }
    captionText->text = options_[value_];
    if (value_ < static_cast<int>(itemTexts.size()) && itemTexts[value_]) {
        captionText->font = itemTexts[value_]->font;
        captionText->direction = itemTexts[value_]->direction;
        captionText->script = itemTexts[value_]->script;
    }
}

} // namespace mb::ui
