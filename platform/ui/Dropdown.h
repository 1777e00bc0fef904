// A drop-down list: a caption that shows the chosen option and, when pressed, a list of every
// option to pick from. The rows are made by the scene (each may need its own font, since a
// language's name is written in that language); the list fills their labels from the options.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <functional>
#include <string>
#include <vector>

namespace mb::ui {

class Text;

class Dropdown : public engine::Component {
public:
    /// The label that shows the chosen option; it takes that row's font and look.
    Text* captionText = nullptr;
    /// The list shown while the drop-down is open; hidden at start.
    engine::Ref<engine::Object> list;
    /// One label per row, top to bottom; row i shows option i, rows past the options hide.
    std::vector<Text*> itemTexts;
    /// Called with the new position whenever the selection changes.
    std::function<void(int)> onValueChanged;

    /// Removes every option; the selection stays where it was. Main thread.
    void ClearOptions();
    /// Appends one option (it shows in the next free row).
    void AddOption(const std::string& label);
    const std::vector<std::string>& options() const { return options_; }
    /// The selected position (0 when there are no options).
    int value() const { return value_; }
    /// Selects `index`, clamped to the options; reports the change when the position moves.
    void SetValue(int index);
    /// A press on row `index`: selects it and closes the list.
    void Select(int index);
    /// Opens the list if closed, closes it if open (the caption's press).
    void Toggle();
    bool expanded() const { return list && list->activeSelf(); }

private:
    void ShowCaption();

    std::vector<std::string> options_;
    int value_ = 0;
};

} // namespace mb::ui
