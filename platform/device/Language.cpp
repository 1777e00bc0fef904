// The desktop language: SDL first (it also knows LANGUAGE's list), the environment second.
#include "platform/device/Language.h"

#include <SDL.h>

#include <cstdlib>

namespace mb::device {

// Finds the preferred locale by asking SDL for its first entry and, if that is missing or
// unreadable, the environment variables; both paths parse with ParseLocale.
Locale LocaleFromEnvironment(const EnvReader& getEnv) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getEnv(name);
        // The first non-empty variable decides even if it parses to nothing: LC_ALL=C with
        // LANG=ko_KR gives an unknown locale.
        if (value && *value) return ParseLocale(value);
    }
    return {};
}

Locale DesktopLanguage::PreferredLocale() {
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        Locale locale;
        if (locales[0].language) {
            std::string name = locales[0].language;
            if (locales[0].country) name += std::string("_") + locales[0].country;
            locale = ParseLocale(name);
        }
        SDL_free(locales);
        if (locale.IsKnown()) return locale;
    }
    return LocaleFromEnvironment([](const char* name) { return std::getenv(name); });
}

} // namespace mb::device
