// Localized text: the one lookup into "TextTable" in the current language, the {0}-slot
// formatting that fills values into those texts, re-applying every text binder after a language
// change, and the per-language facts that pick fonts and shaping (the index into the root's font
// and style arrays, the writing script and its direction).
#pragma once

#include "platform/ui/TextLayout.h"

#include <string>
#include <vector>

/// The text of row `key` of "TextTable" in the column of the current language, exactly as stored
/// (backslash-n stays as written); "" with one warning when the row, column or table is missing.
/// Main thread.
std::string GetLocalizedText(const std::string& key);

/// `pattern` with every "{n}" replaced by `args[n]`. A slot with no argument, a brace that is not
/// a slot and a text with no slot are left exactly as written; it never throws.
std::string FormatText(const std::string& pattern, const std::vector<std::string>& args);

/// Applies every text binder under the master user interface, logs how many there were, then
/// every binder under the game user interface when a game scene is live; hidden ones included.
/// Main thread.
void RefreshAllTextBinders();

/// The position that indexes the root's per-language fonts and styles for `code`: its place among
/// the root's language codes, or that of "en" for a code that is not one of them; -1 without a root.
int FontIndexFor(const std::string& code);

/// The ISO 15924 script the shaper gets for texts in language `code` ("Latn" for unknown codes).
std::string TextScriptFor(const std::string& code);
/// Right to left for Arabic, left to right for every other language.
mb::ui::TextDirection TextDirectionFor(const std::string& code);
