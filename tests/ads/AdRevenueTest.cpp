// The report of a paid impression: handed over by the ad wrapper on a worker thread, it reaches
// analytics ("ad_view", "ad_impression"), attribution ("af_ad_view" and one ad-revenue record)
// and the second attribution service ("airbridge.adImpression"), with exact names, keys and types.
#include "tests/ads/AdsRun.h"

#include "platform/sdk/AdWrapper.h"

#include <thread>

using nlohmann::json;
using Strings = std::vector<std::string>;

namespace {

const json kSdk = {{"rewarded", {{"videoSeconds", 2}, {"loadSeconds", 0.2}, {"revenue", 0.25}, {"network", "NetA"}}},
                   {"countryCode", "KR"},
                   {"adUnits", {{"rewarded", "unit-r"}}}};

class AdRevenue : public AdsRun {
protected:
    void Boot() {
        StartWith(kSdk);
        ASSERT_TRUE(UntilGame());
    }
    std::vector<json> Since(const std::vector<json>& lines, size_t from) {
        return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())), lines.end()};
    }
    /// Waits for the reports and the analytics worker.
    void Settle() {
        mb::sdk::AdWrapper::Current().WaitForReports();
        Frames(2);
    }
};

TEST_F(AdRevenue, PaidRewardedVideoReportsToEveryServiceInOrder) {
    Boot();
    const size_t analyticsBefore = Lines("analytics_events.jsonl").size();
    const size_t appsFlyerBefore = ServiceLines("AppsFlyer").size();
    Ads().ShowRewardAds("UseBomb");
    for (int n = 0; n < 120 && !Look()["ads"]["videoShowing"]; ++n) Frames(1);
    ASSERT_TRUE(last["ads"]["videoShowing"]);
    Settle();
    UntilLines("analytics_events.jsonl", analyticsBefore + 2);

    const std::vector<json> analytics = Since(Lines("analytics_events.jsonl"), analyticsBefore);
    ASSERT_EQ(analytics.size(), 2u);
    EXPECT_EQ(analytics[0], (json{{"name", "ad_view"}, {"params", json::object()}}));
    EXPECT_EQ(analytics[1]["name"], "ad_impression");
    const json& params = analytics[1]["params"];
    EXPECT_EQ(params, (json{{"ad_platform", "AppLovin"}, {"ad_source", "NetA"}, {"ad_unit_name", "unit-r"},
                            {"ad_format", "REWARDED"}, {"value", 0.25}, {"currency", "USD"}}));
    EXPECT_TRUE(params["value"].is_number_float());

    const std::vector<json> appsFlyer = Since(ServiceLines("AppsFlyer"), appsFlyerBefore);
    ASSERT_EQ(appsFlyer.size(), 2u);
    EXPECT_EQ(appsFlyer[0], (json{{"service", "AppsFlyer"}, {"event", "af_ad_view"}, {"values", {{"day", nullptr}}}}));
    EXPECT_EQ(appsFlyer[1], (json{{"service", "AppsFlyer"},
                                  {"call", "logAdRevenue"},
                                  {"monetizationNetwork", "ad_impression"},
                                  {"mediationNetwork", "ApplovinMax"},
                                  {"currency", "USD"},
                                  {"revenue", 0.25},
                                  {"values", {{"country", "USA"}, {"ad_unit", "unit-r"}, {"ad_type", "REWARDED"}, {"placement", ""}}}}))
        << "the device's country never reaches this service";

    const std::vector<json> airbridge = ServiceLines("Airbridge");
    ASSERT_FALSE(airbridge.empty());
    const json& impression = airbridge.back();
    EXPECT_EQ(impression["event"], "airbridge.adImpression");
    EXPECT_EQ(impression["action"], "NetA");
    EXPECT_EQ(impression["label"], "NetA_rewarded");
    EXPECT_EQ(impression["value"], 0.25);
    EXPECT_EQ(impression["semantic"],
              (json{{"adPartners",
                     {{"appLovin",
                       {{"revenue", 0.25}, {"country_code", "KR"}, {"network_name", "NetA"},
                        {"network_placement", "NetA_rewarded"}, {"adunit_identifier", "unit-r"},
                        {"creative_identifier", ""}, {"placement", ""}}}}},
                    {"currency", "USD"}}));
    EXPECT_EQ(impression["values"], (json{{"ad_type", "REWARDED"}, {"ad_context", "UseBomb"}, {"noads", 1}}));
    EXPECT_TRUE(impression["values"]["noads"].is_number_integer()) << "an integer, not its digits";
    Look();
    EXPECT_GE(LogIndex("Log : ad_view"), 0);
}

TEST_F(AdRevenue, ReportRunsOffTheMainThreadAndDropsImpressionsWithoutDetails) {
    Boot();
    Ads().ShowAds("GameOver");   // the called type the next reports see
    Frames(1);
    mb::sdk::AdWrapper& wrapper = mb::sdk::AdWrapper::Current();
    std::thread::id reportThread;
    wrapper.SetRevenuePaidHandler([&reportThread](const std::string& unit, const mb::sdk::AdInfo& info) {
        reportThread = std::this_thread::get_id();
        CS_AdsController::Log_AdRevenuePaidEvent(unit, info);
    });
    const size_t before = ServiceLines("Airbridge").size();

    struct Row {
        const char* format;
        const char* context;
    };
    for (const Row& row : std::vector<Row>{{"BANNER", "GameOver"}, {"INTER", "GameOver"}, {"LEADER", ""}}) {
        wrapper.ReportPaidImpression("u", mb::sdk::AdInfo{.AdUnitIdentifier = "u", .AdFormat = row.format, .Revenue = 0.5});
        wrapper.ReportPaidImpression("u", std::nullopt);   // no details: no report at all
    }
    Settle();
    EXPECT_NE(reportThread, std::thread::id());
    EXPECT_NE(reportThread, std::this_thread::get_id());
    const std::vector<json> airbridge = Since(ServiceLines("Airbridge"), before);
    ASSERT_EQ(airbridge.size(), 3u) << "one per impression with details";
    // Each report ran on its own thread: their order between them is not fixed.
    std::map<std::string, std::string> contextByFormat;
    for (const json& line : airbridge) contextByFormat[line["values"]["ad_type"]] = line["values"]["ad_context"];
    EXPECT_EQ(contextByFormat, (std::map<std::string, std::string>{{"BANNER", "GameOver"}, {"INTER", "GameOver"}, {"LEADER", ""}}));
}

} // namespace
