// One player's road from boot to a game over, with a bomb won by a watched video and fired: every
// event of the catalogue that the road sends reaches its service's file once, with its exact
// names, keys, values and value types, and the services' start-up calls come in their order.
#include "tests/ads/AdsRun.h"

#include "Script/Game/CS_PlayController.h"

using nlohmann::json;

namespace {

class EventCatalogue : public AdsRun {
protected:
    void Press(float x, float y) {
        Send({{"op", "pointer"}, {"action", "down"}, {"x", static_cast<int>(x)}, {"y", static_cast<int>(y)}});
        Send({{"op", "pointer"}, {"action", "up"}, {"x", static_cast<int>(x)}, {"y", static_cast<int>(y)}});
    }
    void PressRect(const json& r) {
        Press(r["x"].get<float>() + r["w"].get<float>() / 2, r["y"].get<float>() + r["h"].get<float>() / 2);
    }
    /// The lines of `file` that carry `key` = `name` (and, when given, "service" = `service`).
    std::vector<json> Named(const std::string& file, const std::string& key, const std::string& name,
                            const char* service = nullptr) const {
        std::vector<json> found;
        for (const json& line : Lines(file))
            if (line.value(key, "") == name && (!service || line.value("service", "") == service)) found.push_back(line);
        return found;
    }
    int IndexOf(const std::vector<json>& lines, const std::string& key, const std::string& value) const {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].value(key, "") == value) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(EventCatalogue, APlayersRoadSendsEachEventOnceWithItsExactValues) {
    StartWith({{"rewarded", {{"videoSeconds", 2}, {"fillRate", 1}, {"loadSeconds", 0.5}}}}, {"--size", "540x960"});
    ASSERT_TRUE(UntilGame());
    Send({{"op", "click"}, {"name", "Click_StartButton"}});
    Frames(30);
    for (int i = 0; i < 3; ++i) {
        Press(200 + 60 * i, 300);
        Frames(40);
    }
    // The bomb: button, the video on the get-a-bomb page, watched to its end, a piece, fire.
    PressRect(Look()["bomb"]["buttonRect"]);
    Frames(2);
    Send({{"op", "click"}, {"name", "Open_SelectBlock"}});
    for (int n = 0; n < 900 && !Look()["ads"]["videoShowing"].get<bool>(); ++n) Frames(1);
    ASSERT_TRUE(last["ads"]["videoShowing"]) << "a video becomes available and shows";
    for (int n = 0; n < 600 && Look()["ads"]["videoShowing"].get<bool>(); ++n) Frames(1);
    for (int n = 0; n < 120 && Look()["bomb"]["Bomb"] != 1; ++n) Frames(1);
    ASSERT_EQ(last["bomb"]["Bomb"], 1) << "the watched video grants the bomb";
    ASSERT_TRUE(last["bomb"]["pages"]["selectBlock"]);
    const json piece = last["bomb"]["inPlay"][0];
    Press(piece["screenX"].get<float>(), piece["screenY"].get<float>());
    Frames(3);
    ASSERT_TRUE(Look()["bomb"]["pages"]["useItem"]);
    PressRect(last["bomb"]["fireRect"]);
    Frames(10);
    ASSERT_EQ(Look()["bomb"]["Bomb"], 0);

    // The game ends; its panel shows after the record check.
    CS_PlayController::PlayController->Score = 5200;
    Send({{"op", "gameOver"}});
    for (int n = 0; n < 900 && !(Look()["gameOver"].is_object() && last["gameOver"]["stage"] == "panelShown"); ++n) Frames(1);
    ASSERT_EQ(last["gameOver"]["stage"], "panelShown");
    UntilLines("analytics_events.jsonl", 1);
    Frames(10);

    // Exact values, with their JSON types, per service (FA analytics, AF AppsFlyer, AB Airbridge).
    struct Row {
        const char* file;
        const char* service;   // the "service" of an attribution line, or null
        const char* key;       // the field that names the event
        const char* name;
        json params;           // the line's parameter object ("params" or "values")
        const char* paramsKey;
    };
    const std::string fa = "analytics_events.jsonl", af = "appsflyer_events.jsonl", ab = "airbridge_events.jsonl";
    const Row rows[] = {
        {"analytics_events.jsonl", nullptr, "name", "checkin", {{"day", 1}}, "params"},
        {"appsflyer_events.jsonl", "AppsFlyer", "event", "checkin", {{"day", "1"}}, "values"},
        {"appsflyer_events.jsonl", "AppsFlyer", "event", "af_app_opened", json::object(), "values"},
        {"analytics_events.jsonl", nullptr, "name", "item_explosion", json::object(), "params"},
        {"appsflyer_events.jsonl", "AppsFlyer", "event", "item_explosion", {{"day", nullptr}}, "values"},
        {"airbridge_events.jsonl", "Airbridge", "event", "airbridge.spendCredits", {{"item_type", "bomb"}}, "values"},
        {"analytics_events.jsonl", nullptr, "name", "ad_view", json::object(), "params"},
        {"appsflyer_events.jsonl", "AppsFlyer", "event", "af_ad_view", {{"day", nullptr}}, "values"},
        {"airbridge_events.jsonl", "Airbridge", "event", "airbridge.achieveLevel", {{"score", 5200}, {"noads", 1}}, "values"},
        {"analytics_events.jsonl", nullptr, "name", "play_0001", json::object(), "params"},
        {"appsflyer_events.jsonl", "AppsFlyer", "event", "play_0001", json::object(), "values"},
        {"analytics_events.jsonl", nullptr, "name", "score_5000_CPA", json::object(), "params"},
        {"appsflyer_events.jsonl", "AppsFlyer", "event", "score_5000_CPA", json::object(), "values"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.file) + " " + row.name);
        const std::vector<json> found = Named(row.file, row.key, row.name, row.service);
        ASSERT_EQ(found.size(), 1u) << "sent exactly once";
        EXPECT_EQ(found[0].value(row.paramsKey, json::object()), row.params) << found[0].dump();
    }

    // The paid impression of the watched video: its analytics event and its revenue record.
    const std::vector<json> impression = Named(fa, "name", "ad_impression");
    ASSERT_EQ(impression.size(), 1u);
    const json p = impression[0]["params"];
    EXPECT_EQ(p["ad_platform"], "AppLovin");
    EXPECT_EQ(p["currency"], "USD");
    EXPECT_EQ(p["ad_format"], "REWARDED");
    EXPECT_TRUE(p["value"].is_number_float()) << "the value goes out as a number";
    for (const char* k : {"ad_source", "ad_unit_name"}) EXPECT_TRUE(p[k].is_string()) << k;
    const std::vector<json> revenue = Named(af, "call", "logAdRevenue", "AppsFlyer");
    ASSERT_EQ(revenue.size(), 1u);
    EXPECT_EQ(revenue[0]["currency"], "USD");
    EXPECT_EQ(revenue[0]["monetizationNetwork"], "ad_impression");
    EXPECT_EQ(revenue[0]["values"]["country"], "USA");
    for (const char* k : {"ad_unit", "ad_type", "placement"}) EXPECT_TRUE(revenue[0]["values"][k].is_string()) << k;
    const std::vector<json> abImpression = Named(ab, "event", "airbridge.adImpression", "Airbridge");
    ASSERT_EQ(abImpression.size(), 1u);
    EXPECT_EQ(abImpression[0]["semantic"]["currency"], "USD");
    EXPECT_EQ(abImpression[0]["values"]["noads"], 1);
    EXPECT_EQ(abImpression[0]["values"]["ad_context"], "UseBomb");

    // Orders the catalogue gives within one service: the impression's view before its revenue
    // record, and its analytics view before its analytics impression.
    const std::vector<json> attribution = Lines(af);
    EXPECT_LT(IndexOf(attribution, "event", "af_ad_view"), IndexOf(attribution, "call", "logAdRevenue"));
    const std::vector<json> analytics = Lines(fa);
    EXPECT_LT(IndexOf(analytics, "name", "ad_view"), IndexOf(analytics, "name", "ad_impression"));

    // The start-up chain's calls to the outside SDKs, in their order.
    const std::vector<json> facebook = Lines("facebook_events.jsonl");
    ASSERT_GE(facebook.size(), 3u);
    EXPECT_EQ(facebook[0]["call"], "init");
    EXPECT_EQ(facebook[1]["call"], "activateApp");
    EXPECT_EQ(facebook[2]["call"], "setDataProcessingOptions");
    EXPECT_EQ(facebook[2]["options"], json::array());
    EXPECT_LT(IndexOf(attribution, "call", "setIsDebug"), IndexOf(attribution, "call", "initSDK"));
    EXPECT_LT(IndexOf(attribution, "call", "initSDK"), IndexOf(attribution, "call", "startSDK"));
}

} // namespace
