// The binder's font, style and text rules. Fonts and styles are picked by their names: bold
// fonts carry "_b", styles carry "Brown", "DarkRed" or "Green" (none for the default look).
#include "Script/CS_TextBinder.h"

#include "Script/CS_GameInstance.h"
#include "Script/LocalizedText.h"
#include "platform/log/Log.h"
#include "platform/ui/Font.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cctype>

using namespace mb;

namespace {

bool IsBlank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

template <class T>
const T* At(const std::vector<const T*>& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)] : nullptr;
}

} // namespace

void CS_TextBinder::Start() { Refresh(); }

void CS_TextBinder::Refresh() {
    if (!textComponent) textComponent = gameObject()->GetComponent<ui::Text>();
    if (!textComponent) {
        log::Error("CS_TextBinder: text element not found on " + gameObject()->name());
        return;
    }
    ui::Text& text = *textComponent;
    CS_GameInstance* root = CS_GameInstance::GameInstance.get();
    if (root) {
        // A code that is not one of the 19 (from a file, a list or the device) shows the English look.
        const int i = FontIndexFor(root->LocaleCode);
        const std::string materialName = text.fontMaterial ? text.fontMaterial->name : std::string();
        const bool bold = text.font && Contains(text.font->name, "_b");
        if (bold) {
            const ui::TextMaterial* material = Contains(materialName, "Brown")     ? At(root->tmpMTL_Brown, i)
                                               : Contains(materialName, "DarkRed") ? At(root->tmpMTL_DarkRed, i)
                                               : Contains(materialName, "Green")   ? At(root->tmpMTL_Green, i)
                                                                                   : At(root->tmpMTL_Default, i);
            if (const ui::FontAsset* font = At(root->font_Bold, i)) text.font = font;
            if (material) text.fontMaterial = material;
        } else if (const ui::FontAsset* font = At(root->font_Medium, i)) {
            text.font = font;
        }
        // The shaper needs the script and direction that go with the font.
        const std::string shown = i >= 0 ? root->all_LocaleCode[static_cast<size_t>(i)] : std::string("en");
        text.script = TextScriptFor(shown);
        text.direction = TextDirectionFor(shown);
    }
    if (!IsBlank(key)) text.text = GetLocalizedText(key);
    // A plain text (a typed name) keeps a backslash-n as two characters.
    if (!text.plainText) text.text = ui::WithLineBreaks(text.text);
}
