// A device locale as language, script and region, and the parser for the spellings that
// operating systems and command lines use ("zh_TW.UTF-8", "zh-Hant-TW", "sr@latin", "C").
// Turning a locale into one of the game's language codes is the game's business, not this file's.
#pragma once

#include <string>
#include <string_view>

namespace mb::device {

/// One preferred locale. An empty language means the device could not name one.
struct Locale {
    std::string language; ///< lower case, "ko", "zh"; empty when unknown
    std::string script;   ///< title case, "Hant", "Latn"; empty when none was given
    std::string region;   ///< upper case, "KR", "TW", or three digits ("419"); empty when none

    bool IsKnown() const { return !language.empty(); }
    bool operator==(const Locale&) const = default;
};

/// Parses a POSIX or BCP 47 locale name; "C", "POSIX", "" and anything unreadable give an unknown locale.
Locale ParseLocale(std::string_view text);

/// Formats a locale for log lines, "zh-Hant-TW", or "unknown".
std::string ToString(const Locale& locale);

} // namespace mb::device
