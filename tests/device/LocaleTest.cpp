// Locale names as systems and command lines spell them, and where the environment's
// variables take precedence over each other.
#include "platform/device/Language.h"
#include "platform/device/Locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <map>
#include <optional>
#include <utility>
#include <vector>
#include <ostream>
#include <string>

namespace mb::device {
namespace {

// Runs one table of locale spellings and one of environment variables, each row as a test of its
// own, then checks DesktopLanguage against the real process environment. The variable table leaves
// the process alone: LocaleFromEnvironment is given a lookup over the row's map. The
// DesktopLanguage tests do change real variables, so each first makes an EnvGuard, which clears
// the names that matter and restores them when the test ends.
struct LocaleCase {
    const char* text;
    Locale expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LocaleCase; without it a failing row is printed as raw bytes.
void PrintTo(const LocaleCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ParseLocaleTest : public testing::TestWithParam<LocaleCase> {};

TEST_P(ParseLocaleTest, GivesLanguageScriptAndRegion) {
    const LocaleCase& c = GetParam();
    EXPECT_EQ(ParseLocale(c.text), c.expected) << "for \"" << c.text << "\" got " << ToString(ParseLocale(c.text));
}

// Case is normalised, so "ZH-hant" gives zh and Hant. What follows a dot is dropped; after an @,
// "latin" becomes the script Latn while "euro" is ignored. A bad language empties the whole
// result: "12_KR" does not keep KR, and "english" is not cut to "en".
INSTANTIATE_TEST_SUITE_P(Spellings, ParseLocaleTest, testing::Values(
    LocaleCase{"ko_KR", {"ko", "", "KR"}},
    LocaleCase{"ko_KR.UTF-8", {"ko", "", "KR"}},
    LocaleCase{"zh_TW.UTF-8", {"zh", "", "TW"}},
    LocaleCase{"zh_CN", {"zh", "", "CN"}},
    LocaleCase{"zh-Hant-TW", {"zh", "Hant", "TW"}},
    LocaleCase{"zh_Hans_CN", {"zh", "Hans", "CN"}},
    LocaleCase{"ZH-hant", {"zh", "Hant", ""}},
    LocaleCase{"pt_BR", {"pt", "", "BR"}},
    LocaleCase{"EN_us", {"en", "", "US"}},
    LocaleCase{"en", {"en", "", ""}},
    LocaleCase{"fil_PH", {"fil", "", "PH"}},
    LocaleCase{"es-419", {"es", "", "419"}},
    LocaleCase{"sr@latin", {"sr", "Latn", ""}},
    LocaleCase{"sr_RS@latin", {"sr", "Latn", "RS"}},
    LocaleCase{"de_DE@euro", {"de", "", "DE"}},
    LocaleCase{"ja_JP.eucJP", {"ja", "", "JP"}},
    LocaleCase{"en-US-u-ca-gregory", {"en", "", "US"}},
    LocaleCase{"C", {}},
    LocaleCase{"C.UTF-8", {}},
    LocaleCase{"POSIX", {}},
    LocaleCase{"", {}},
    LocaleCase{"_KR", {}},
    LocaleCase{"12_KR", {}},
    LocaleCase{"english", {}}));

struct EnvCase {
    // Also becomes the last part of the test's name, so it must be unique and made of letters and
    // digits only.
    const char* name;
    std::map<std::string, std::string> env;
    Locale expected;
};

void PrintTo(const EnvCase& c, std::ostream* os) { *os << c.name; }

class EnvironmentLocaleTest : public testing::TestWithParam<EnvCase> {};

TEST_P(EnvironmentLocaleTest, FirstSetVariableWins) {
    const EnvCase& c = GetParam();
    // Answers as getenv does: null for a name that is absent, and an empty string for one that is
    // set but empty. The pointer belongs to the row's map, which outlives the call.
    const auto getEnv = [&](const char* name) -> const char* {
        const auto found = c.env.find(name);
        return found == c.env.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(LocaleFromEnvironment(getEnv), c.expected);
}

// An empty LC_ALL is passed over and LANG decides, giving fi_FI, but LC_ALL=C counts as set: the
// search stops there, and the ko_KR in LANG is not used.
INSTANTIATE_TEST_SUITE_P(Precedence, EnvironmentLocaleTest, testing::Values(
    EnvCase{"LangOnly", {{"LANG", "ko_KR.UTF-8"}}, {"ko", "", "KR"}},
    EnvCase{"MessagesOverLang", {{"LANG", "en_US"}, {"LC_MESSAGES", "th_TH"}}, {"th", "", "TH"}},
    EnvCase{"AllOverEverything", {{"LANG", "en_US"}, {"LC_MESSAGES", "th_TH"}, {"LC_ALL", "vi_VN"}}, {"vi", "", "VN"}},
    EnvCase{"EmptyIsUnset", {{"LC_ALL", ""}, {"LANG", "fi_FI"}}, {"fi", "", "FI"}},
    EnvCase{"CHidesLang", {{"LC_ALL", "C"}, {"LANG", "ko_KR"}}, {}},
    EnvCase{"NothingSet", {}, {}}),
    [](const testing::TestParamInfo<EnvCase>& param) { return std::string(param.param.name); });

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
public:
    // Saves each value and then unsets the name, so the test starts with none of them and sets
    // what it needs itself.
    explicit EnvGuard(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const char* old = std::getenv(name);
            // The text is copied before unsetenv, after which the pointer from getenv may no
            // longer be valid.
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            ::unsetenv(name);
        }
    }
    // A name that was unset before is unset again, not set to an empty text. This runs when a
    // check fails as well.
    ~EnvGuard() {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }
    // A copy would restore the old values a second time, perhaps over a later change.
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    // nullopt marks a name that was not set, as distinct from one set to an empty text.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The desktop language reads the process's own environment through SDL or the fallback.
TEST(DesktopLanguageTest, ReadsTheProcessLocale) {
    // All five are cleared, since one left over from the shell that started the tests could decide
    // the answer instead of LC_ALL.
    EnvGuard env({"SDL_PREFERRED_LOCALES", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"});
    ::setenv("LC_ALL", "zh_TW.UTF-8", 1);
    EXPECT_EQ(DesktopLanguage().PreferredLocale(), (Locale{"zh", "", "TW"}));
}

TEST(DesktopLanguageTest, HintOverridesTheEnvironment) {
    EnvGuard env({"SDL_PREFERRED_LOCALES", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"});
    ::setenv("SDL_PREFERRED_LOCALES", "ar_EG", 1);
    ::setenv("LC_ALL", "ko_KR", 1);
    // Both variables name a valid locale, so the result shows which one wins: ar_EG from the hint,
    // not ko_KR.
    EXPECT_EQ(DesktopLanguage().PreferredLocale(), (Locale{"ar", "", "EG"}));
}

TEST(DesktopLanguageTest, NoLanguageIsUnknown) {
    EnvGuard env({"SDL_PREFERRED_LOCALES", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"});
    ::setenv("LANG", "C.UTF-8", 1);
    // "C.UTF-8" names no language and parses to an empty Locale, which has to count as unknown and
    // not turn into some default language.
    EXPECT_FALSE(DesktopLanguage().PreferredLocale().IsKnown());
}

} // namespace
} // namespace mb::device
