// Lookups for the headless driver and tests: the texts on screen and buttons by object name.
#pragma once

#include <string>
#include <vector>

namespace mb::engine {
class Object;
}

namespace mb::ui {

class Button;

struct ShownText {
    engine::Object* object;
    std::string text;
};

/// Every active, enabled text under an active canvas with its string as drawn, in draw order.
std::vector<ShownText> ShownTexts();
/// The button on the first active object of that name, or nullptr.
Button* FindButton(const std::string& objectName);
/// Clicks the button on that object as a player would (only when interactable and active);
/// false when there is no such button or it did not take the click.
bool PressButton(const std::string& objectName);

} // namespace mb::ui
