// Locale parsing: one pass over the name's parts, separated by '_' or '-', after the
// encoding (".UTF-8") and the modifier ("@latin") have been cut off.
#include "platform/device/Locale.h"

#include <cctype>
#include <vector>

namespace mb::device {
namespace {

bool AllAlpha(std::string_view s) {
    for (char c : s) {
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    }
    return !s.empty();
}

bool AllDigit(std::string_view s) {
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return !s.empty();
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string Title(std::string_view s) {
    std::string out = Lower(s);
    if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

// glibc names the script of a few locales by a modifier instead of a subtag.
std::string ScriptFromModifier(std::string_view modifier) {
    const std::string m = Lower(modifier);
    if (m == "latin") return "Latn";
    if (m == "cyrillic") return "Cyrl";
    if (m == "devanagari") return "Deva";
    return "";
}

} // namespace

Locale ParseLocale(std::string_view text) {
    std::string_view modifier;
    if (const auto at = text.find('@'); at != std::string_view::npos) {
        modifier = text.substr(at + 1);
        text = text.substr(0, at);
    }
    if (const auto dot = text.find('.'); dot != std::string_view::npos) {
        text = text.substr(0, dot);
    }

    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '_' || text[i] == '-') {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }

    Locale locale;
    const std::string_view language = parts.empty() ? std::string_view{} : parts[0];
    // "C" and "POSIX" are the absence of a language; so is anything that is not 2 or 3 letters.
    if (!AllAlpha(language) || language.size() < 2 || language.size() > 3) return locale;
    locale.language = Lower(language);

    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string_view part = parts[i];
        if (locale.script.empty() && locale.region.empty() && part.size() == 4 && AllAlpha(part)) {
            locale.script = Title(part);
        } else if (locale.region.empty() && part.size() == 2 && AllAlpha(part)) {
            locale.region = Upper(part);
        } else if (locale.region.empty() && part.size() == 3 && AllDigit(part)) {
            locale.region = std::string(part);
        } else {
            break; // variants and extensions carry nothing the game reads
        }
    }
    if (locale.script.empty() && !modifier.empty()) locale.script = ScriptFromModifier(modifier);
    return locale;
}

std::string ToString(const Locale& locale) {
    if (!locale.IsKnown()) return "unknown";
    std::string out = locale.language;
    if (!locale.script.empty()) out += "-" + locale.script;
    if (!locale.region.empty()) out += "-" + locale.region;
    return out;
}

} // namespace mb::device
