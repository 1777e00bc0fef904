// The device language to one of the 19 codes.
#include "Script/CS_GameInstance.h"

#include <gtest/gtest.h>

namespace {

TEST(LocaleCode, DeviceLanguagesMapToTheGameCodes) {
    struct Case {
        const char* language;
        const char* script;
        const char* region;
        const char* code;
    };
    const Case cases[] = {
        {"ar", "", "EG", "sa"}, {"da", "", "DK", "da"}, {"nl", "", "NL", "nl"}, {"fi", "", "", "fi"},
        {"fr", "", "CA", "fr"}, {"de", "", "AT", "de"}, {"el", "", "GR", "el"}, {"id", "", "ID", "id"},
        {"it", "", "IT", "it"}, {"ja", "", "JP", "jp"}, {"ko", "", "KR", "ko"}, {"pt", "", "BR", "pt"},
        {"ru", "", "RU", "ru"}, {"es", "", "MX", "es"}, {"th", "", "TH", "th"}, {"vi", "", "VN", "vi"},
        {"zh", "", "CN", "cn"}, {"zh", "", "SG", "cn"}, {"zh", "Hans", "", "cn"}, {"zh", "", "TW", "tw"},
        {"zh", "", "HK", "tw"}, {"zh", "", "MO", "tw"}, {"zh", "Hant", "", "tw"}, {"zh", "", "", "en"},
        {"sv", "", "SE", "en"}, {"", "", "", "en"},  {"en", "", "US", "en"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LocaleCodeFor(c.language, c.script, c.region), c.code)
            << c.language << "-" << c.script << "-" << c.region;
    }
}

TEST(LocaleCode, NineteenCodesInTheFontOrder) {
    const auto& codes = LocaleCodes();
    ASSERT_EQ(codes.size(), 19u);
    EXPECT_EQ(codes.front(), "cn");
    EXPECT_EQ(codes[4], "en");
    EXPECT_EQ(codes[15], "sa");
    EXPECT_EQ(codes.back(), "vi");
}

} // namespace
