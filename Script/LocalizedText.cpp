// The text-table lookup, slot formatting and the re-apply of every binder.
#include "Script/LocalizedText.h"

#include "Script/CS_GameInstance.h"
#include "Script/CS_SceneController.h"
#include "Script/CS_TextBinder.h"
#include "Script/Game/CS_PlayController.h"
#include "platform/data/DataTable.h"
#include "platform/log/Log.h"

#include <cctype>

using namespace mb;

std::string GetLocalizedText(const std::string& key) {
    CS_GameInstance* root = CS_GameInstance::GameInstance.get();
    if (!root || !root->TextTable) {
        log::Warning("GetLocalizedText: no text table for \"" + key + "\"");
        return {};
    }
    // The table warns once per missing row or column and answers "".
    return root->TextTable->Get(key, root->LocaleCode);
}

std::string FormatText(const std::string& pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size());
    size_t i = 0;
    while (i < pattern.size()) {
        if (pattern[i] == '{') {
            size_t j = i + 1;
            size_t index = 0;
            bool digits = false;
            // Slot numbers beyond a few digits are not slots; this also keeps index from overflowing.
            while (j < pattern.size() && j - i <= 4 && std::isdigit(static_cast<unsigned char>(pattern[j]))) {
                index = index * 10 + static_cast<size_t>(pattern[j] - '0');
                digits = true;
                ++j;
            }
            if (digits && j < pattern.size() && pattern[j] == '}' && index < args.size()) {
                out += args[index];
                i = j + 1;
                continue;
            }
        }
        out += pattern[i++];
    }
    return out;
}

namespace {

void RefreshUnder(engine::Object* root, int* count) {
    if (!root) return;
    std::vector<CS_TextBinder*> binders = root->GetComponentsInChildren<CS_TextBinder>(true);
    for (CS_TextBinder* binder : binders) binder->Refresh();
    if (count) *count = static_cast<int>(binders.size());
}

} // namespace

void RefreshAllTextBinders() {
    int count = 0;
    if (CS_SceneController::SceneController) RefreshUnder(CS_SceneController::SceneController->canvas_Master.get(), &count);
    log::Info("textBinders Count in Master Scene = " + std::to_string(count));
    if (CS_PlayController::PlayController) RefreshUnder(CS_PlayController::PlayController->canvas_Game.get(), nullptr);
}

int FontIndexFor(const std::string& code) {
    CS_GameInstance* root = CS_GameInstance::GameInstance.get();
    if (!root) return -1;
    int i = root->LocaleIndex(code);
    return i >= 0 ? i : root->LocaleIndex("en");
}

std::string TextScriptFor(const std::string& code) {
    static const std::pair<const char*, const char*> scripts[] = {
        {"cn", "Hani"}, {"tw", "Hani"}, {"jp", "Hira"}, {"ko", "Hang"}, {"el", "Grek"},
        {"ru", "Cyrl"}, {"sa", "Arab"}, {"th", "Thai"},
    };
    for (auto [c, script] : scripts)
        if (code == c) return script;
    return "Latn";
}

ui::TextDirection TextDirectionFor(const std::string& code) {
    return code == "sa" ? ui::TextDirection::RightToLeft : ui::TextDirection::LeftToRight;
}
