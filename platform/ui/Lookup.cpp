// Text and button lookups.
#include "platform/ui/Lookup.h"

#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

namespace mb::ui {

std::vector<ShownText> ShownTexts() {
    std::vector<ShownText> shown;
    Canvas::VisitAll([&](const UiNode& node) {
        for (auto& c : node.object->components())
            if (auto* t = dynamic_cast<Text*>(c.get()); t && t->enabled())
                shown.push_back({node.object, t->shownText()});
    });
    return shown;
}

Button* FindButton(const std::string& objectName) {
    engine::Object* object = engine::FindObject(objectName);
    return object ? object->GetComponent<Button>() : nullptr;
}

bool PressButton(const std::string& objectName) {
    Button* button = FindButton(objectName);
    if (!button || !button->interactable || !button->isActiveAndEnabled()) return false;
    button->Click();
    return true;
}

} // namespace mb::ui
