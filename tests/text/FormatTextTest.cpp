// Filling values into translated texts: slots are replaced, anything malformed is left as written.
#include "Script/LocalizedText.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatText, FillsSlotsAndLeavesMalformedTranslationsAsWritten) {
    struct Case {
        const char* pattern;
        std::vector<std::string> args;
        const char* expected;
    };
    const Case cases[] = {
        {"TOP {0}%", {"12"}, "TOP 12%"},
        {"{0}{0}", {"ab"}, "abab"},
        {"{1} before {0}", {"a", "b"}, "b before a"},
        {"no slot at all", {"5"}, "no slot at all"},
        {"", {"5"}, ""},
        {"only {1}", {"5"}, "only {1}"},           // a slot with no value
        {"{0}", {}, "{0}"},
        {"open { brace", {"5"}, "open { brace"},
        {"unclosed {0", {"5"}, "unclosed {0"},
        {"{x} {0}", {"5"}, "{x} 5"},
        {"{} {-1} { 0}", {"5"}, "{} {-1} { 0}"},
        {"}{0}{", {"5"}, "}5{"},
        {"{{0}}", {"5"}, "{5}"},
        {"{99999999999999999999}", {"5"}, "{99999999999999999999}"},
        {"{0}", {"{1}"}, "{1}"},                   // values are not expanded again
        {"上位 {0}%", {"3"}, "上位 3%"},
        {"أفضل {0}", {"7"}, "أفضل 7"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatText(c.pattern, c.args), c.expected) << c.pattern;
}

} // namespace
