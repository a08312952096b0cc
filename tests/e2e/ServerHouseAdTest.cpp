// The game's house-ad network against the game's server on loopback: creatives drawn by the
// content tool, loaded and decoded, shown with a countdown on virtual time, impressions and
// rewards stored on the server; no fill and failures reach the loader, which backs off.
#include "E2eFixture.h"

#include "ads/MaxADLoader.h"
#include "ads/ServerHouseAdSdk.h"
#include "platform/core/Time.h"
#include "server/DefaultAdConfig.h"
#include "server/storage/HouseAdImpressions.h"

namespace QuorlinE2e {
namespace {

using Korvo::Ads::MediationErrorCode;
using Korvo::Ads::ServerHouseAdSdk;
using Json = nlohmann::json;

// Read from default settings, so the tests ask for the rewarded unit the server itself configures
// and no id is repeated here.
const std::string kUnit = Quorlin::Server::AdUnitSettings{}.manualRewardedId;

// Each test calls Start, then Install, and then loads an ad through the sdk or a MaxADLoader. The
// sdk's events fill loaded, failures, rewards and hidden, and RunUntil runs the backend until
// those show the awaited outcome. Stored then reads what the server wrote for this device.
class ServerHouseAdTest : public E2eFixture {
protected:
    // The global slot is emptied before the fixture drops its own reference, and both happen
    // before the base class tears down. The event handlers capture this fixture, so the sdk should
    // not outlive it.
    void TearDown() override {
        Korvo::Ads::MediationSdk::Install(nullptr);
        sdk.reset();
        E2eFixture::TearDown();
    }

    // Can be called again within a test: the server and the device id are replaced, while dataDir
    // stays the same. Install comes after it, because the sdk's requests need the running server
    // and the udid hook set here.
    void Start(Quorlin::Server::HouseAdSettings houseAds, const fs::path& content = CatalogueDir()) {
        local = std::make_unique<Quorlin::App::LocalServerBootstrap>();
        Quorlin::App::LocalServerOptions options;
        options.contentDir = content;
        options.dataDir = dataDir;
        options.requestLog = [](const std::string&) {};
        options.houseAds = houseAds;
        // The server keeps the frame clock (from the real time of the start, so signatures stay
        // fresh), as the game's own server keeps the headless runner's virtual time.
        const int64_t start = Quorlin::Platform::Time::WallClockMs();
        // The start time is captured once and only the frame clock moves it: 2.5 seconds of
        // FrameTime put the server at start + 2500 ms. Countdowns on the client and times stored
        // by the server can therefore be compared.
        options.clockMs = [start] {
            return start + static_cast<int64_t>(Quorlin::Platform::Time::FrameTime() * 1000.0);
        };
        ASSERT_TRUE(local->StartIfNeeded(options));
        // A device id from the server, as start-up fetches it.
        const auto data = Korvo::Utility::NetworkHelper::DataInResponse<Json>(Get("/common/unique_device_id"));
        // A failed answer or a missing field both become an empty string, which the next check
        // turns into a test failure.
        udid = data ? data->value("unique_device_id", "") : "";
        ASSERT_FALSE(udid.empty());
        auto hooks = Quorlin::App::ServiceSetup::PlatformHooks();
        // The hook holds its own copy of the id, so it does not reach back into the fixture.
        hooks.udid = [id = udid] { return id; };
        Korvo::Utility::ServiceHooks::Install(std::move(hooks));
    }

    // Handlers are subscribed before any load, so no event is missed. The collected events are not
    // cleared here: a test that installs more than once must clear them itself.
    void Install(ServerHouseAdSdk::Options options = {}) {
        sdk = std::make_shared<ServerHouseAdSdk>(options);
        Korvo::Ads::MediationSdk::Install(sdk);
        // An ad without a creative id is recorded as an empty string, so the load still counts.
        sdk->Rewarded.OnAdLoadedEvent.Subscribe([this](const std::string&, const Korvo::Ads::MediationAdInfo& info) {
            loaded.push_back(info.creativeIdentifier.value_or(""));
        });
        // Keeps the frame time of each failure beside its code, from which the back-off test
        // measures the gaps between attempts.
        sdk->Rewarded.OnAdLoadFailedEvent.Subscribe(
            [this](const std::string&, const Korvo::Ads::MediationErrorInfo& e) {
                failures.push_back({e.code, Quorlin::Platform::Time::FrameTime()});
            });
        sdk->Rewarded.OnAdReceivedRewardEvent.Subscribe([this](const std::string&, const Korvo::Ads::MediationReward&,
                                                               const Korvo::Ads::MediationAdInfo&) { ++rewards; });
        sdk->Rewarded.OnAdHiddenEvent.Subscribe(
            [this](const std::string&, const Korvo::Ads::MediationAdInfo&) { ++hidden; });
    }

    bool RunUntil(const std::function<bool()>& done) { return backend.RunUntil(done, 20'000'000); }
    // Opens the database file directly instead of asking the server, and needs the udid that Start
    // has set.
    std::vector<Quorlin::Server::HouseAdImpressions::Row> Stored() {
        return Quorlin::Server::HouseAdImpressions((dataDir / "local-server.db").string()).OfDevice(udid);
    }

    std::shared_ptr<ServerHouseAdSdk> sdk;
    std::string udid;
    std::vector<std::string> loaded;
    std::vector<std::pair<int, double>> failures;
    int rewards = 0;
    int hidden = 0;
};

TEST_F(ServerHouseAdTest, AServedCreativeIsShownForItsCountdownAndItsRewardIsStored) {
    Quorlin::Server::HouseAdSettings s;
    s.countdownMs = 1000;
    Start(s);
    Install();
    sdk->LoadRewardedAd(kUnit);
    // Waiting for either outcome lets a failed load end the wait at once, and the next check then
    // prints its error code.
    ASSERT_TRUE(RunUntil([&] { return !loaded.empty() || !failures.empty(); }));
    ASSERT_EQ(loaded.size(), 1u) << (failures.empty() ? 0 : failures[0].first);
    EXPECT_EQ(loaded[0], "neon-tide") << "the first creative of the content tool's cards";
    EXPECT_TRUE(sdk->IsRewardedAdReady(kUnit));

    sdk->ShowRewardedAd(kUnit);
    const double shownAt = Quorlin::Platform::Time::FrameTime();
    EXPECT_FALSE(sdk->IsRewardedAdReady(kUnit)) << "an impression is shown once";
    ASSERT_TRUE(RunUntil([&] { return hidden == 1; }));
    EXPECT_EQ(rewards, 1);
    EXPECT_GE(Quorlin::Platform::Time::FrameTime() - shownAt, 1.0);
    // The ad being hidden does not show that the server has recorded the reward, so this is
    // awaited before the rows are read.
    ASSERT_TRUE(RunUntil([&] { return sdk->RewardsRecorded() == 1; }));
    const auto rows = Stored();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].unit, kUnit);
    EXPECT_EQ(rows[0].creativeId, "neon-tide");
    // Both times are optional and must be present before they are dereferenced below.
    ASSERT_TRUE(rows[0].shownMs && rows[0].rewardedMs);
    EXPECT_GE(*rows[0].rewardedMs - *rows[0].shownMs, 1000);
}

TEST_F(ServerHouseAdTest, APlayerWhoLeavesBeforeTheCountdownGetsNoRewardAndNoneIsStored) {
    Quorlin::Server::HouseAdSettings s;
    s.countdownMs = 1000;
    Start(s);
    ServerHouseAdSdk::Options o;
    // Half a second falls midway through the 1000 ms countdown, so the ad has been shown but the
    // reward is not yet earned.
    o.leaveAfterSeconds = 0.5;
    Install(o);
    sdk->LoadRewardedAd(kUnit);
    ASSERT_TRUE(RunUntil([&] { return !loaded.empty(); }));
    sdk->ShowRewardedAd(kUnit);
    ASSERT_TRUE(RunUntil([&] { return hidden == 1; }));
    backend.RunFrames(120); // anything late would arrive by now
    EXPECT_EQ(rewards, 0);
    const auto rows = Stored();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].shownMs.has_value());
    EXPECT_FALSE(rows[0].rewardedMs.has_value());
}

TEST_F(ServerHouseAdTest, NoFillAndFailuresReachTheLoaderWhichBacksOff) {
    struct Case {
        double fail, fill;
        // With no failures and a fill rate of 0 the answer is NoFill; with a fail rate of 1 it is
        // AdLoadFailed, although the fill rate is 0 there too.
        int code;
    } cases[] = {{0.0, 0.0, MediationErrorCode::NoFill}, {1.0, 0.0, MediationErrorCode::AdLoadFailed}};
    for (const auto& c : cases) {
        Quorlin::Server::HouseAdSettings s;
        s.failRate = c.fail;
        s.fillRate = c.fill;
        Start(s);
        Install();
        // Without this, the four failures of the first case would satisfy the second case's wait
        // at once.
        failures.clear();
        // Nothing here asks for a load: creating the loader starts the attempts, so the sdk must
        // already be installed.
        Korvo::Ads::MaxADLoader loader(Korvo::Ads::ADPlacement::manual, Korvo::Ads::ADType::RewardedVideo, kUnit);
        // Four failures give the three gaps checked below; failures at 0, 2, 6 and 14 seconds
        // would give 2, 4 and 8.
        ASSERT_TRUE(RunUntil([&] { return failures.size() >= 4; }));
        for (const auto& f : failures)
            EXPECT_EQ(f.first, c.code);
        // 2, 4 and 8 seconds apart on the frame clock (a frame or two for each answer).
        const double expected[] = {2, 4, 8};
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(failures[i + 1].second - failures[i].second, expected[i], 0.1) << "code " << c.code;
        EXPECT_FALSE(loader.IsReady());
        // The loader is unregistered while the sdk it listens to still exists.
        loader.AntiRegistered();
        Korvo::Ads::MediationSdk::Install(nullptr);
        sdk.reset();
        local.reset();
    }
}

TEST_F(ServerHouseAdTest, ACreativeThatDoesNotDecodeOrIsTooLargeIsNoAd) {
    const fs::path card = CatalogueDir() / "files" / "house_ads" / "neon-tide.png";
    ASSERT_TRUE(fs::exists(card));
    // The first two rows spoil the bytes; the last two keep the card's own bytes and lower one
    // cap, to 1000 bytes or to a side of 320.
    struct Case {
        const char* name;
        std::string bytes;
        size_t maxBytes;
        int maxSide;
    } cases[] = {
        {"not a picture", "this is not a PNG at all", size_t{2} << 20, 2048},
        {"truncated PNG", ReadText(card).substr(0, 200), size_t{2} << 20, 2048},
        {"more bytes than the cap", ReadText(card), 1000, 2048},
        {"wider than the cap", ReadText(card), size_t{2} << 20, 320},
    };
    for (const auto& c : cases) {
        const fs::path content = dataDir / "content";
        // Clears the previous case's files; its server was already stopped at the end of the loop.
        fs::remove_all(content);
        WriteText(content / "catalogue.json", R"({"items": [], "filters": []})");
        WriteText(content / "files" / "house_ads" / "x.png", c.bytes);
        // The entry is the same in every case, so only the picture's bytes and the client's caps
        // differ.
        WriteText(content / "house_ads.json", Json{{"creatives",
                                                    {{{"id", "x"},
                                                      {"formats", {"rewarded"}},
                                                      {"image", "files/house_ads/x.png"},
                                                      {"width", 640},
                                                      {"height", 360},
                                                      {"text", "x"}}}}}
                                                  .dump());
        Start({}, content);
        ServerHouseAdSdk::Options o;
        o.imageLimits.maxBytes = c.maxBytes;
        o.imageLimits.maxSide = c.maxSide;
        Install(o);
        loaded.clear();
        failures.clear();
        sdk->LoadRewardedAd(kUnit);
        ASSERT_TRUE(RunUntil([&] { return !loaded.empty() || !failures.empty(); })) << c.name;
        EXPECT_TRUE(loaded.empty()) << c.name;
        ASSERT_EQ(failures.size(), 1u) << c.name;
        EXPECT_EQ(failures[0].first, MediationErrorCode::AdLoadFailed) << c.name;
        EXPECT_FALSE(sdk->IsRewardedAdReady(kUnit)) << c.name;
        // Taken down per case, so the next one starts with a new server and sdk on rewritten
        // content.
        Korvo::Ads::MediationSdk::Install(nullptr);
        sdk.reset();
        local.reset();
    }
}

} // namespace
} // namespace QuorlinE2e
