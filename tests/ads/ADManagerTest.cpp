/*
 * Drives the ad manager from SDK start to the closing of an ad, with the scripted SDK in place of
 * a real one. A test sets IsFirstRun and the flags, calls Initialize, then fires the "initialised"
 * event through Ready, after which loaders appear at once or once enough frames have run. Results
 * are read from the loader lists, the SDK calls recorded and the events tracked. The manager is
 * shared by the whole process, so cases that loop reset it themselves.
 */
#include "ads/ADManager.h"

#include <gtest/gtest.h>

#include "ads/ADConfigHelper.h"
#include "ads/AdSettings.h"
#include "ads/MaxPlatform.h"
#include "platform/core/NotificationHub.h"
#include "tests/ads/AdsFixture.h"

namespace QuorlinTest {
namespace {

using Korvo::Ads::ADHelper;
using Korvo::Ads::ADManager;
using Korvo::Ads::ADPlacement;
using Json = nlohmann::json;

class ADManagerTest : public AdsFixture {
protected:
    ADManager& manager = ADManager::Instance();
    // The scripted SDK fires nothing on its own, so Initialize has no further effect until the
    // test calls this.
    void Ready() { sdk->OnSdkInitializedEvent.Fire(Korvo::Ads::MediationSdkConfiguration{}); }
    // IsFirstRun must be set before Initialize so that the answer is there when the manager asks.
    // This is the path on which the delay between fast and the other placements applies.
    void StartNotFirstRun() {
        manager.IsFirstRun = [] { return false; };
        manager.Initialize();
        Ready();
    }
    // Adds both formats, so a test can count the loads of a unit without knowing which format it
    // uses.
    int Loads(const std::string& id) {
        return sdk->Count("load_rewarded:" + id) + sdk->Count("load_interstitial:" + id);
    }
};

// Repeats each step that could run twice: Initialize, the platform's own Init, the SDK callback
// and the loader generation. The first-run setting makes all three lists fill at once, so no
// frames need to run.
TEST_F(ADManagerTest, InitialisingTwiceStartsTheSdkOnceAndMakesOneLoaderPerUnit) {
    manager.IsFirstRun = [] { return true; };
    manager.Initialize();
    manager.Initialize();
    Korvo::Ads::MaxPlatform::Instance().Init("u", {});
    Ready();
    Ready(); // a repeated "initialised" callback changes nothing
    EXPECT_EQ(sdk->Count("init"), 1);
    EXPECT_EQ(manager.manualADLoaders.size(), 1u);
    EXPECT_EQ(manager.passiveADLoaders.size(), 1u);
    EXPECT_EQ(manager.fastADLoaders.size(), 1u);
    manager.GenerateManualADLoaders();
    EXPECT_EQ(manager.manualADLoaders.size(), 1u);
    // A second loader for the same unit would have asked for a second load, so the count also
    // catches one that was made and then dropped.
    EXPECT_EQ(Loads(Korvo::Ads::AdSettings::ManualRewardedId()), 1);
    EXPECT_TRUE(Korvo::Ads::MaxPlatform::Instance().isInitialized());
}

TEST_F(ADManagerTest, FastLoadsFirstAndTheOthersAfterTheWaterfallDelay) {
    StartNotFirstRun();
    EXPECT_EQ(manager.fastADLoaders.size(), 1u);
    EXPECT_TRUE(manager.manualADLoaders.empty());
    backend->RunFrames(119); // < 2 s of frame time
    EXPECT_TRUE(manager.manualADLoaders.empty());
    // At the fixture's 60 frames per second this makes 122 frames, about 2.03 s, just past the
    // delay; the 119 before it were about 1.98 s.
    backend->RunFrames(3);
    EXPECT_EQ(manager.manualADLoaders.size(), 1u);
    EXPECT_EQ(manager.passiveADLoaders.size(), 1u);
}

// Fast ads turned off leave nothing to wait for, so the other placements load at once, as they do
// with a delay of 0. Text is read without regard to case, so "TRUE" disables. Values that cannot
// be read, such as "maybe" or "soon", behave as if unset: fast loads and the others wait.
TEST_F(ADManagerTest, TheFlagsDecideFastLoadersAndTheDelay) {
    struct Case {
        const char* name;
        std::optional<Korvo::Game::ABValue> disable, delay;
        bool fast;
        bool othersAtOnce;
    } cases[] = {
        {"disabled", Korvo::Game::ABValue(true), std::nullopt, false, true},
        {"disabled as text", Korvo::Game::ABValue(std::string("TRUE")), std::nullopt, false, true},
        {"unparsable flag", Korvo::Game::ABValue(std::string("maybe")), std::nullopt, true, false},
        {"no delay", std::nullopt, Korvo::Game::ABValue(int64_t{0}), true, true},
        {"bad delay", std::nullopt, Korvo::Game::ABValue(std::string("soon")), true, false},
    };
    for (const auto& c : cases) {
        // Both resets are needed, or the loaders and flags of the previous case would carry over.
        // The new flags must be set before the start, which is when they are consulted.
        manager.Reset();
        Korvo::Game::ABManager::ResetToDefaults();
        if (c.disable) Korvo::Game::ABManager::GetABDict().Set("fast_ad_disable", *c.disable);
        if (c.delay) Korvo::Game::ABManager::GetABDict().Set("waterfall_ad_delay", *c.delay);
        StartNotFirstRun();
        EXPECT_EQ(!manager.fastADLoaders.empty(), c.fast) << c.name;
        EXPECT_EQ(!manager.manualADLoaders.empty(), c.othersAtOnce) << c.name;
        if (!c.fast) {
            EXPECT_FALSE(manager.IsReady(ADPlacement::fast)) << c.name;
        }
    }
}

// No frame runs between Ready and the checks, so none of the three lists can owe its loader to an
// elapsed delay.
TEST_F(ADManagerTest, OnTheFirstRunAllThreePlacementsLoadTogether) {
    manager.IsFirstRun = [] { return true; };
    manager.Initialize();
    Ready();
    EXPECT_EQ(manager.fastADLoaders.size(), 1u);
    EXPECT_EQ(manager.manualADLoaders.size(), 1u);
    EXPECT_EQ(manager.passiveADLoaders.size(), 1u);
}

TEST_F(ADManagerTest, OnlyVerifiedMaxUnitsOfKnownFormatsBecomeLoaders) {
    const std::string id = "0123456789abcdef";
    const std::string check = Korvo::Ads::ADConfigHelper::CheckIdFor(id, Korvo::Ads::AdSettings::Salt());
    // Puts the same unit under both the rewarded and the interstitial map, so the mediation entry
    // alone decides which format is looked up and whether a loader results.
    auto configWith = [&](Json mediation, std::string checkId) {
        Korvo::Ads::ADConfig config;
        config.manualAd = Json{
            {"reward_video", {{"max", {{"id", id}, {"check_id", checkId}}}}},
            {"interstitial", {{"max", {{"id", id}, {"check_id", checkId}}}}},
            {"mediation",
             mediation}}.get<Korvo::Ads::ADConfigItem>();
        return config;
    };
    struct Case {
        const char* name;
        Json mediation;
        std::string checkId;
        size_t loaders;
    } cases[] = {
        {"rewarded", Json::parse(R"([{"source":"max","type":1}])"), check, 1},
        {"interstitial and a null item", Json::parse(R"([null,{"source":"max","type":0}])"), check, 1},
        {"banner", Json::parse(R"([{"source":"max","type":2}])"), check, 0},
        {"undefined type", Json::parse(R"([{"source":"max","type":7}])"), check, 0},
        {"other source", Json::parse(R"([{"source":"other","type":1}])"), check, 0},
        {"wrong check id", Json::parse(R"([{"source":"max","type":1}])"), "0" + check.substr(1), 0},
        {"lower-case check id", Json::parse(R"([{"source":"max","type":1}])"), Korvo::Ads::ADConfigHelper::MD5Str("x"),
         0},
        {"empty list", Json::array(), check, 0},
    };
    for (const auto& c : cases) {
        manager.Reset();
        manager.config = configWith(c.mediation, c.checkId);
        // Called directly, without Initialize, so that the first-run and delay rules play no part
        // in the count.
        manager.GenerateManualADLoaders();
        EXPECT_EQ(manager.manualADLoaders.size(), c.loaders) << c.name;
        if (c.loaders == 0) {
            EXPECT_FALSE(manager.IsReady(ADPlacement::manual)) << c.name;
        }
    }
}

// ADPlacement(7) lies outside the named placements: it still closes once with false, but shows no
// toast. Passive ads behave the same, since only manual and fast tell the user that nothing was
// available.
TEST_F(ADManagerTest, NothingLoadedClosesWithFalseAndOnlyRewardedPlacementsRunTheNotReadyCallback) {
    ADHelper::DidFinishLaunch();
    std::vector<std::string> toasts;
    ADHelper::ShowToast = [&](const std::string& key) { toasts.push_back(key); };
    struct Case {
        ADPlacement placement;
        size_t toasts;
    } cases[] = {{ADPlacement::passive, 0}, {ADPlacement::manual, 1}, {ADPlacement::fast, 1}, {ADPlacement(7), 0}};
    for (const auto& c : cases) {
        toasts.clear();
        std::vector<bool> closes;
        ADHelper::TryShow(c.placement, [&](bool r) { closes.push_back(r); });
        // Comparing the whole list also proves that the close callback ran exactly once.
        EXPECT_EQ(closes, std::vector<bool>{false});
        EXPECT_EQ(toasts.size(), c.toasts);
        if (c.toasts == 1) {
            EXPECT_EQ(toasts[0], "ad_no_fill_retry_later");
        }
    }
    // The loop tries the manual placement once, and that one attempt leaves both labels: the
    // request to play, then the fact that nothing was shown.
    EXPECT_EQ(Labels("ad_manual"), (std::vector<std::string>{"ad_play_encount", "encount_not_impression"}));
    // ShowToast is static and its lambda refers to the local toasts, so it must be cleared before
    // this function returns.
    ADHelper::ShowToast = nullptr;
}

// "stop" is posted when an ad starts and "play" when it is hidden. An attempt that cannot show
// anything posts "play" alone, so music is never left stopped.
TEST_F(ADManagerTest, TheMusicNotificationsComeInPairs) {
    std::vector<std::string> posted;
    auto& hub = Quorlin::Platform::NotificationHub::Default();
    const auto stop = hub.AddObserver("StopBGMIfNeeded", nullptr, [&](const auto&) { posted.push_back("stop"); });
    const auto play = hub.AddObserver("PlayBGMIfNeeded", nullptr, [&](const auto&) { posted.push_back("play"); });
    manager.IsFirstRun = [] { return true; };
    ADHelper::DidFinishLaunch();
    ADHelper::DidFinishLaunch(); // once per process
    EXPECT_EQ(sdk->Count("init"), 1);
    ADHelper::TryShow(ADPlacement::manual, {}); // nothing can be shown: only the resume
    EXPECT_EQ(posted, std::vector<std::string>{"play"});
    Ready();
    const std::string unit = Korvo::Ads::AdSettings::ManualRewardedId();
    // Marks the unit as loaded in the scripted SDK; without it this second attempt would end like
    // the first.
    sdk->ready.insert(unit);
    posted.clear();
    bool rewarded = false;
    ADHelper::TryShow(ADPlacement::manual, [&](bool r) { rewarded = r; });
    EXPECT_EQ(posted, std::vector<std::string>{"stop"});
    // The reward arrives before the ad is hidden, and the close callback then reports true. "play"
    // is expected only after the hidden event.
    sdk->Rewarded.OnAdReceivedRewardEvent.Fire(unit, {}, ScriptedSdk::Info(unit));
    sdk->Rewarded.OnAdHiddenEvent.Fire(unit, ScriptedSdk::Info(unit));
    EXPECT_EQ(posted, (std::vector<std::string>{"stop", "play"}));
    EXPECT_TRUE(rewarded);
    // The hub outlives the test while the observers refer to the local posted list, so they have
    // to be removed here.
    hub.RemoveObserver(stop);
    hub.RemoveObserver(play);
}

// The missing platform and revenue record are written as empty strings rather than left out.
// Comparing the dumped text fixes the order of the keys as well.
TEST_F(ADManagerTest, LoaderLogsCarryPlatformMediationAndRevenueRecord) {
    manager.SendLog("manual", "x", std::nullopt, std::string("max"), std::nullopt);
    ASSERT_EQ(events.size(), 1u);
    ASSERT_TRUE(events[0].extra);
    EXPECT_EQ(events[0].extra->dump(), R"({"ad_platform":"","ad_mediation":"max","ad_ird":""})");
}

} // namespace
} // namespace QuorlinTest
