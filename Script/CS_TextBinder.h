// Binds one text element to a row of "TextTable": on start, and whenever it is refreshed, the
// element gets the current language's font (bold stays bold, regular stays regular), the matching
// colour style for bold texts, the row's text (a blank key keeps the element's own text) and line
// breaks where the text has backslash-n.
#pragma once

#include "platform/engine/Component.h"

#include <string>

namespace mb::ui { class Text; }

class CS_TextBinder : public mb::engine::Component {
public:
    /// The "TextTable" row; blank or white space keeps the element's own text.
    std::string key;
    /// The bound element; unset uses the text element on this object.
    mb::ui::Text* textComponent = nullptr;

    /// Applies the current language to the element. Main thread; safe on hidden objects.
    void Refresh();

protected:
    void Start() override;
};
