// The server's own ad network: ad requests answered by the fill and failure rates under a seed,
// impressions and rewards stored per device, the reward rules, and the caps on bodies and on
// requests per device and day.
#include "ServerFixture.h"

#include "server/HouseAdCreatives.h"

namespace ServerTest {
namespace {

// Both unit ids are read from default-constructed settings, so a changed default carries over to
// the tests. The requests match only while the server under test runs with those same defaults.
const std::string kRewardedUnit = Quorlin::Server::AdUnitSettings{}.manualRewardedId;
const std::string kInterstitialUnit = Quorlin::Server::AdUnitSettings{}.passiveInterstitialId;

// The order and the formats matter: the tests expect card-a first and card-b on the second
// rewarded request, and only card-a lists interstitial.
Json Manifest() {
    return {{"creatives",
             {{{"id", "card-a"},
               {"formats", {"rewarded", "interstitial"}},
               {"image", "files/house_ads/card-a.png"},
               {"width", 640},
               {"height", 360},
               {"text", "Card A"}},
              {{"id", "card-b"},
               {"formats", {"rewarded"}},
               {"image", "files/house_ads/card-b.png"},
               {"width", 640},
               {"height", 360},
               {"text", "Card B"}}}}};
}

class HouseAdRoutesTest : public ServerFixture {
protected:
    // The base SetUp comes first because both writes go into the fixture's content directory. Only
    // card-a has an image file; card-b is still expected to be served, so starting and answering
    // must not depend on the image existing.
    void SetUp() override {
        ServerFixture::SetUp();
        WriteText(content / "house_ads.json", Manifest().dump());
        WriteText(content / "files" / "house_ads" / "card-a.png", "png");
    }

    // Each test calls this itself, after any change to the manifest or settings, because both are
    // taken in when the server starts.
    void Start(Quorlin::Server::HouseAdSettings houseAds = {}) {
        auto config = Config();
        // The server asks for the time through this lambda on each use, so adding to now moves its
        // clock without any sleeping.
        config.clockMs = [this] { return now.load(); };
        config.houseAds = houseAds;
        StartServer(std::move(config));
    }

    // Signed with the current value of now, so the timestamp still agrees with the server's clock
    // after a test has moved it.
    Answer RequestAd(const std::string& unit, const std::string& format, const std::string& udid = "dev-A") {
        return PostJson(SignedFor("GET", "/house_ads/request", "", udid, {}, now),
                        {{"unit", unit}, {"format", format}});
    }
    // The last path segment is the caller's choice, "impression" or "reward"; both endpoints take
    // the same body.
    Answer Record(const char* what, const std::string& impression, const std::string& udid = "dev-A") {
        const std::string path = std::string("/house_ads/") + what;
        return PostJson(SignedFor("GET", path, "", udid, {}, now), {{"impression_id", impression}});
    }

    // Atomic because the server may read it from its own threads while the test advances it.
    std::atomic<int64_t> now{kNowMs};
};

TEST_F(HouseAdRoutesTest, AFilledRequestIsShownThenRewardedOnceAfterItsCountdown) {
    Quorlin::Server::HouseAdSettings s;
    s.countdownMs = 5000;
    Start(s);
    const Json ad = Data(RequestAd(kRewardedUnit, "rewarded"));
    ASSERT_EQ(ad["fill"], true) << ad;
    EXPECT_EQ(ad["countdown_ms"], 5000);
    EXPECT_EQ(ad["creative"]["id"], "card-a");
    EXPECT_EQ(ad["creative"]["text"], "Card A");
    EXPECT_EQ(ad["creative"]["image_url"], server->BaseUrl() + "/files/house_ads/card-a.png");
    const std::string id = ad["impression_id"];
    // The unknown id further down has this same length, so it is refused as not found (404) and
    // not as badly formed (400).
    ASSERT_EQ(id.size(), 32u);

    // Never shown: no reward.
    ExpectFailure(Record("reward", id), 409, "not shown");
    EXPECT_EQ(Data(Record("impression", id))["recorded"], true);
    EXPECT_EQ(Data(Record("impression", id))["recorded"], false) << "an impression is stamped once";
    // With a countdown of 5000 ms, 4999 is the last moment that must still be refused; the single
    // millisecond added next reaches exactly 5000, which is already enough.
    now += 4999;
    ExpectFailure(Record("reward", id), 409, "before the countdown");
    now += 1;
    EXPECT_EQ(Data(Record("reward", id))["rewarded"], true);
    ExpectFailure(Record("reward", id), 409, "a second reward");

    // Another device cannot see, show or reward it.
    ExpectFailure(Record("impression", id, "dev-B"), 404, "another device");
    // A foreign impression gets the same 404 as an unknown one, so the answer does not reveal that
    // the id exists.
    ExpectFailure(Record("reward", id, "dev-B"), 404, "another device");
    ExpectFailure(Record("reward", std::string(32, '0')), 404, "unknown impression");

    // The creatives rotate; an interstitial impression never earns a reward.
    EXPECT_EQ(Data(RequestAd(kRewardedUnit, "rewarded"))["creative"]["id"], "card-b");
    const Json inter = Data(RequestAd(kInterstitialUnit, "interstitial"));
    EXPECT_EQ(inter["creative"]["id"], "card-a") << "card-b is rewarded only";
    Data(Record("impression", inter["impression_id"]));
    // Ten seconds is well past the 5000 ms countdown, so the refusal can only come from the
    // format. That is why it is a 400 and not the 409 used for bad timing.
    now += 10000;
    ExpectFailure(Record("reward", inter["impression_id"]), 400, "interstitial");
}

TEST_F(HouseAdRoutesTest, BadRequestsAreRefused) {
    Start();
    const std::string path = "/house_ads/request";
    // Used where the fault lies in the query, so that the body cannot be the cause of the refusal.
    const Json good = {{"unit", kRewardedUnit}, {"format", "rewarded"}};
    struct Case {
        const char* name;
        std::string target;
        std::string body;
        int http;
    } cases[] = {
        {"unsigned", path + "?unique_device_id=dev-A&ts=" + std::to_string(kNowMs), good.dump(), 403},
        {"no device", Signed(path, ""), good.dump(), 400},
        {"unknown unit", Signed(path), Json{{"unit", "0000000000000000"}, {"format", "rewarded"}}.dump(), 404},
        {"wrong format for the unit", Signed(path), Json{{"unit", kRewardedUnit}, {"format", "interstitial"}}.dump(),
         400},
        {"unknown format", Signed(path), Json{{"unit", kRewardedUnit}, {"format", "banner"}}.dump(), 400},
        {"unit not a string", Signed(path), Json{{"unit", 7}, {"format", "rewarded"}}.dump(), 400},
        {"not JSON", Signed(path), "{\"unit\":", 400},
        {"a list", Signed(path), "[1]", 400},
        {"oversized body", Signed(path),
         Json{{"unit", kRewardedUnit}, {"format", "rewarded"}, {"pad", std::string(4096, 'x')}}.dump(), 413},
        {"impression without id", Signed("/house_ads/impression"), "{}", 400},
        {"reward with a huge id", Signed("/house_ads/reward"), Json{{"impression_id", std::string(100, 'a')}}.dump(),
         400},
    };
    // The bodies go out as raw text through Post, since some of them are deliberately not valid
    // JSON.
    for (const auto& c : cases)
        ExpectFailure(Post(c.target, c.body), c.http, c.name);
}

TEST_F(HouseAdRoutesTest, RatesDecideFillAndFailureAndASeedRepeatsTheAnswers) {
    // Runs a fresh server for 40 requests and writes one letter for each: x for a 503, f for a
    // fill, - for an answer without an ad. Two runs can then be compared as plain strings.
    auto answers = [&](Quorlin::Server::HouseAdSettings s) {
        Start(s);
        std::string seen;
        for (int i = 0; i < 40; ++i) {
            const Answer a = RequestAd(kRewardedUnit, "rewarded");
            // The 503 is sorted out first because a failed answer has no fill field to read.
            if (a.http == 503)
                seen += 'x';
            else
                seen += Data(a)["fill"] == true ? 'f' : '-';
        }
        StopServer();
        return seen;
    };
    Quorlin::Server::HouseAdSettings s;
    s.seed = 7;
    s.failRate = 0.25;
    s.fillRate = 0.5;
    const std::string first = answers(s);
    EXPECT_EQ(answers(s), first) << "the same seed, the same answers";
    // All three outcomes must occur; otherwise the equality above would also pass for a server
    // that gives one constant answer.
    for (char c : {'x', 'f', '-'})
        EXPECT_NE(first.find(c), std::string::npos) << first;
    s.seed = 8;
    EXPECT_NE(answers(s), first);

    // The fill rate is still 0.5 here, so forty failures in a row also show that failure takes
    // precedence over filling.
    s.failRate = 1.0;
    EXPECT_EQ(answers(s), std::string(40, 'x'));
    s.failRate = 0.0;
    s.fillRate = 0.0;
    EXPECT_EQ(answers(s), std::string(40, '-'));
    s.fillRate = 1.0;
    EXPECT_EQ(answers(s), std::string(40, 'f'));
}

TEST_F(HouseAdRoutesTest, ADeviceHasADailyCapOfRequests) {
    Quorlin::Server::HouseAdSettings s;
    s.maxRequestsPerDevicePerDay = 3;
    Start(s);
    for (int i = 0; i < 3; ++i)
        Data(RequestAd(kRewardedUnit, "rewarded"));
    ExpectFailure(RequestAd(kRewardedUnit, "rewarded"), 429, "over the cap");
    // The count is kept for each device, so dev-B is served while dev-A is over its cap.
    Data(RequestAd(kRewardedUnit, "rewarded", "dev-B"));
    // 86,400,000 ms is 24 × 60 × 60 × 1000, a full day, so the date changes whatever time of day
    // kNowMs falls on.
    now += 86'400'000;
    Data(RequestAd(kRewardedUnit, "rewarded"));
}

TEST_F(HouseAdRoutesTest, WithoutCreativesNothingFillsAndABrokenManifestStopsTheStart) {
    // A missing manifest is a valid setup: the server starts and answers without a fill. Only a
    // manifest that is present but unusable stops the start.
    fs::remove(content / "house_ads.json");
    Start();
    EXPECT_EQ(Data(RequestAd(kRewardedUnit, "rewarded"))["fill"], false);
    StopServer();

    // In turn: a wrong type, text that is not JSON, an id containing a path, and an image path
    // that climbs out with dot-dot segments.
    for (const std::string& text : {std::string("{\"creatives\": 3}"), std::string("not json"),
                                    Json{{"creatives",
                                          {{{"id", "../x"},
                                            {"formats", {"rewarded"}},
                                            {"image", "files/a.png"},
                                            {"width", 1},
                                            {"height", 1},
                                            {"text", "t"}}}}}
                                        .dump(),
                                    Json{{"creatives",
                                          {{{"id", "a"},
                                            {"formats", {"rewarded"}},
                                            {"image", "files/../../etc/passwd"},
                                            {"width", 1},
                                            {"height", 1},
                                            {"text", "t"}}}}}
                                        .dump()}) {
        WriteText(content / "house_ads.json", text);
        // A local server, new for each manifest, because Start is expected to throw here.
        Quorlin::Server::GameServer s;
        try {
            s.Start(Config());
            ADD_FAILURE() << "started with " << text;
        } catch (const Quorlin::Server::GameServerError& e) {
            // The message has to name the file, so that a failed start points to what must be
            // corrected.
            EXPECT_NE(std::string(e.what()).find("house_ads.json"), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace ServerTest
