// The device's system language, behind a small interface so that tests and the headless
// driver ("--lang ko_KR") can name the language instead of reading the machine's.
#pragma once

#include "platform/device/Locale.h"

#include <functional>

namespace mb::device {

/// Tells the device's preferred locale.
class Language {
public:
    virtual ~Language() = default;
    /// The first preferred locale, or an unknown one when the device names none; main thread.
    virtual Locale PreferredLocale() = 0;
};

/// Reads SDL's preferred locales, and the POSIX locale environment when SDL gives nothing.
class DesktopLanguage final : public Language {
public:
    Locale PreferredLocale() override;
};

/// Always answers the locale it was made with.
class FixedLanguage final : public Language {
public:
    explicit FixedLanguage(Locale locale) : locale_(std::move(locale)) {}
    Locale PreferredLocale() override { return locale_; }

private:
    Locale locale_;
};

/// Reads an environment variable; nullptr when it is not set.
using EnvReader = std::function<const char*(const char* name)>;

/// The locale of LC_ALL, else LC_MESSAGES, else LANG (the first one set and not empty wins).
Locale LocaleFromEnvironment(const EnvReader& getEnv);

} // namespace mb::device
