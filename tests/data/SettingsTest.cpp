// The settings file: dotted paths, defaults for missing keys and wrong types, malformed files,
// and the rule that no value reaches the log.
#include "TempFolder.h"

#include "platform/log/Log.h"
#include "platform/settings/Settings.h"

#include <gtest/gtest.h>

#include <string>

namespace mb::settings {
namespace {

// Each test parses a small JSON text or file into a Settings, asks it for dotted keys and compares
// the answers. Where logging matters, a Capture is alive during the calls and its lines are
// counted or matched word for word. Planted values contain the word SECRET, so a warning may name
// a key but must not quote what it holds. The first two tests share this text; later ones bring
// their own shapes. The last test works on the shared current Settings and leaves it empty again.
const char* const kText = R"({
  "firebase": {"mode": "local", "apiKey": "SECRET-KEY-1", "nested": {"depth": 3}},
  "tuning": {"bubble_Size_Percent": 100.5, "bubble_7_Interval": 10, "negative": -4, "huge": 12345678901234},
  "network": {"forceReachable": true},
  "list": [1, 2]
})";

// Passes when nothing was captured at all, so callers also check how many lines there are.
void ExpectNoSecretLogged(const mb::log::Capture& capture) {
    for (const auto& line : capture.Lines()) EXPECT_EQ(line.text.find("SECRET"), std::string::npos) << line.text;
}

TEST(SettingsTest, DottedPathsReachNestedValues) {
    const Settings settings = Settings::FromText(kText);
    EXPECT_EQ(settings.GetString("firebase.mode"), "local");
    EXPECT_EQ(settings.GetInt("firebase.nested.depth"), 3);
    EXPECT_EQ(settings.GetInt("tuning.bubble_7_Interval"), 10);
    EXPECT_EQ(settings.GetInt("tuning.negative"), -4);
    EXPECT_DOUBLE_EQ(settings.GetDouble("tuning.bubble_Size_Percent"), 100.5);
    // A whole number may be read as a double, 10 as 10.0; the other way round, 100.5 as an
    // integer, is refused in the next test.
    EXPECT_DOUBLE_EQ(settings.GetDouble("tuning.bubble_7_Interval"), 10.0);
    EXPECT_TRUE(settings.GetBool("network.forceReachable"));
    EXPECT_EQ(settings.GetJson("firebase.nested"), nlohmann::json({{"depth", 3}}));
    EXPECT_EQ(settings.GetJson("list"), nlohmann::json({1, 2}));
    // A missing key gives a null value, which lets a caller tell it from an empty string.
    EXPECT_TRUE(settings.GetJson("firebase.nope").is_null());
    EXPECT_TRUE(settings.Has("firebase.apiKey"));
    // apiKey is a text, so the path cannot step below it, and asking is simply answered with
    // false.
    EXPECT_FALSE(settings.Has("firebase.apiKey.more"));
}

TEST(SettingsTest, MissingOrWrongTypeGivesTheDefault) {
    const Settings settings = Settings::FromText(kText);
    // Has to be alive before the first getter: a wrong key warns only the first time, and a later
    // capture would miss it.
    mb::log::Capture capture;
    EXPECT_EQ(settings.GetInt("firebase.apiKey", -1), -1);           // text read as a number
    EXPECT_EQ(settings.GetInt("tuning.bubble_Size_Percent", -1), -1); // fraction read as an integer
    // 12345678901234 is far above 2147483647, the most a 32-bit int holds; the default comes back
    // instead of a truncated number.
    EXPECT_EQ(settings.GetInt("tuning.huge", -1), -1);                // outside int
    EXPECT_EQ(settings.GetString("tuning.bubble_7_Interval", "d"), "d");
    EXPECT_EQ(settings.GetString("firebase", "d"), "d");              // an object is not a text
    EXPECT_DOUBLE_EQ(settings.GetDouble("firebase.mode", 2.5), 2.5);
    EXPECT_TRUE(settings.GetBool("tuning.bubble_7_Interval", true));  // 10 is not true
    EXPECT_EQ(settings.GetString("firebase.mode.deeper", "d"), "d");  // path through a text
    EXPECT_EQ(settings.GetString("nothing.here", "d"), "d");
    EXPECT_EQ(settings.GetString("", "d"), "d");
    // Asking again for the same wrong key does not warn again.
    EXPECT_EQ(settings.GetInt("firebase.apiKey", -1), -1);
    // The key was asked for twice above, at the start and at the end, and is counted once.
    EXPECT_EQ(capture.Count("settings: firebase.apiKey is not an integer in range; using the default"), 1);
    ExpectNoSecretLogged(capture);
}

TEST(SettingsTest, AGroupOfTheWrongTypeWarnsOnce) {
    // One group is a list, one a number, and the third is a proper object with a text where an
    // object will be asked for.
    const Settings settings = Settings::FromText(R"({"firebase": ["SECRET"], "links": 5, "tuning": {"x": "SECRET"}})");
    mb::log::Capture capture;
    // Asked twice each, as the game does on every press.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(settings.GetObject("firebase"), nlohmann::json::object());
        // This key and the next fail at the same group, so the warning names "links" and not the
        // key: two keys over two rounds make four calls and one line.
        EXPECT_EQ(settings.GetString("links.promoUrl", "d"), "d");
        EXPECT_EQ(settings.GetString("links.inviteUrl", "d"), "d");
        EXPECT_EQ(settings.GetObject("tuning.x"), nlohmann::json::object());
        EXPECT_EQ(settings.GetObject("nothing"), nlohmann::json::object());  // missing is quiet
        EXPECT_FALSE(settings.Has("links.promoUrl"));                       // asking is quiet
    }
    // The group itself has the right type and comes back as it is, whatever its members hold.
    EXPECT_EQ(settings.GetObject("tuning"), nlohmann::json({{"x", "SECRET"}}));
    EXPECT_EQ(capture.Count("settings: firebase is not an object; using the default"), 1);
    EXPECT_EQ(capture.Count("settings: links is not an object; using the default"), 1);
    EXPECT_EQ(capture.Count("settings: tuning.x is not an object; using the default"), 1);
    // One line each for firebase, links and tuning.x. The total also proves that the missing key
    // and the Has calls added nothing.
    EXPECT_EQ(capture.Lines().size(), 3u);
    ExpectNoSecretLogged(capture);
}

// The error is the complete log line and is compared for equality, so a change of wording in the
// parser's report has to be made here too.
struct BadFileCase {
    const char* name;
    const char* text;
    const char* error;
};

TEST(SettingsTest, MalformedTextGivesEmptySettingsAndOneError) {
    // Columns count from 1 and tell where parsing stopped. In the first case the second line has
    // 25 characters, so the end of the text is column 26; in the second the closing brace after
    // the comma is the 16th character.
    const BadFileCase cases[] = {
        // The parser's own message would quote the unterminated secret.
        {"Unterminated", "{\n  \"apiKey\": \"SECRET-KEY-2", "settings: test is not valid JSON (line 2, column 26); using empty settings"},
        {"TrailingComma", "{\"a\": \"SECRET\",}", "settings: test is not valid JSON (line 1, column 16); using empty settings"},
        {"NotAnObject", "[\"SECRET\"]", "settings: test does not hold a JSON object; using empty settings"},
        {"Empty", "", "settings: test is not valid JSON (line 1, column 1); using empty settings"},
    };
    for (const BadFileCase& c : cases) {
        // Made anew for each case and before the parse, because the error is logged while FromText
        // runs.
        mb::log::Capture capture;
        // The second argument is the name that the log line gives to the source of the text.
        const Settings settings = Settings::FromText(c.text, "test");
        EXPECT_TRUE(settings.Empty()) << c.name;
        EXPECT_EQ(settings.GetString("apiKey", "d"), "d") << c.name;
        // An ASSERT, since the checks below index the first line.
        ASSERT_EQ(capture.Lines().size(), 1u) << c.name;
        EXPECT_EQ(capture.Lines()[0].level, mb::log::Level::Error) << c.name;
        EXPECT_EQ(capture.Lines()[0].text, c.error) << c.name;
        ExpectNoSecretLogged(capture);
    }
}

TEST(SettingsTest, FilesAreReadOrReportedMissing) {
    mb::testing_support::TempFolder folder;
    const auto file = folder.Write("settings.json", R"({"links": {"storeUrl": "https://example.com/s"}})");
    EXPECT_EQ(Settings::FromFile(file).GetString("links.storeUrl"), "https://example.com/s");

    // Starts after the good read, so the single line counted belongs to the absent file.
    mb::log::Capture capture;
    EXPECT_TRUE(Settings::FromFile(folder.Path() / "absent.json").Empty());
    EXPECT_EQ(capture.Lines().size(), 1u);
}

TEST(SettingsTest, ShippedExampleHoldsTheKnownKeys) {
    // Opened before the load, so that a missing or malformed example shows up as a logged line and
    // not just as a row of failed keys.
    mb::log::Capture capture;
    const Settings settings = Settings::FromFile(std::filesystem::path(MB_SOURCE_DIR) / "assets" / "settings.example.json");
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_EQ(settings.GetString("firebase.mode"), "local");
    for (const char* key : {"firebase.databaseUrl", "firebase.apiKey", "firebase.authUrl", "firebase.secureTokenUrl",
                            "firebase.functionsUrl", "firebase.remoteConfigUrl", "firebase.installationsUrl", "firebase.projectId", "firebase.appId",
                            "links.storeUrl", "links.moreGamesUrl", "links.promoUrl", "links.inviteUrl",
                            "sdk.appsFlyerDevKey", "sdk.airbridgeAppName", "sdk.airbridgeToken", "sdk.maxSdkKey",
                            "sdk.facebookAppId"}) {
        // Checks the type and not the content: an empty string passes, while a missing key gives
        // null and fails.
        EXPECT_TRUE(settings.GetJson(key).is_string()) << key;
    }
    EXPECT_EQ(settings.GetInt("tuning.bubble_Size_Percent"), 100);
    EXPECT_EQ(settings.GetInt("tuning.bubble_7_Interval"), 10);
    // Either value will do here; only the type is fixed.
    EXPECT_TRUE(settings.GetJson("network.forceReachable").is_boolean());
}

TEST(SettingsTest, CurrentHoldsWhatTheAppInstalled) {
    Settings::SetCurrent(Settings::FromText(R"({"network": {"forceReachable": true}})"));
    EXPECT_TRUE(Settings::Current().GetBool("network.forceReachable"));
    // The current settings outlive the test, so an empty one is installed to leave nothing for
    // tests that run later in the same process.
    Settings::SetCurrent(Settings());
    EXPECT_TRUE(Settings::Current().Empty());
}

} // namespace
} // namespace mb::settings
