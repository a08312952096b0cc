/*
 * Drives ad loaders against a scripted ad SDK: a test builds a loader, fires the SDK's events by
 * hand, and checks the close callbacks, the load calls counted by the SDK and the analytics
 * records in events. The loaders of a test share one sdk, so the unit id sent with an event
 * decides which loader reacts. A unit must be in sdk->ready before Show for the ad to count as
 * shown; otherwise the close callback gets false.
 */
#include "ads/MaxADLoader.h"

#include <gtest/gtest.h>

#include "platform/core/Time.h"
#include "tests/ads/AdsFixture.h"

namespace QuorlinTest {
namespace {

using Korvo::Ads::ADPlacement;
using Korvo::Ads::ADType;
using Korvo::Ads::MaxADLoader;
using Korvo::Ads::MediationErrorInfo;

class MaxADLoaderTest : public AdsFixture {
protected:
    // The constructor takes the placement first, this helper last, so that most tests can leave it
    // out. The placement picks the event name the tests read: ad_manual or ad_passive.
    std::shared_ptr<MaxADLoader> Make(ADType type, const std::string& id, ADPlacement placement = ADPlacement::manual) {
        return std::make_shared<MaxADLoader>(placement, type, id);
    }
};

TEST_F(MaxADLoaderTest, TwoLoadersOfOneFormatEachActOnTheirOwnUnit) {
    auto a = Make(ADType::RewardedVideo, "unit_a");
    auto b = Make(ADType::RewardedVideo, "unit_b");
    sdk->ready = {"unit_a", "unit_b"};
    // Only unit_a announces its load. Loader b stays without a platform although its unit is ready
    // too.
    sdk->Rewarded.OnAdLoadedEvent.Fire("unit_a", ScriptedSdk::Info("unit_a", "net_a"));
    EXPECT_EQ(a->GetPlatform(), "net_a");
    EXPECT_FALSE(b->GetPlatform());
    std::vector<std::string> closed;
    a->Show([&](bool r) { closed.push_back(std::string("a:") + (r ? "1" : "0")); });
    b->Show([&](bool r) { closed.push_back(std::string("b:") + (r ? "1" : "0")); });
    // The reward goes to unit_b alone, and the ads hide in the reverse order of the Show calls. A
    // loader that took the other unit's events would change either the order or the flags of
    // "b:1", "a:0".
    sdk->Rewarded.OnAdReceivedRewardEvent.Fire("unit_b", {}, ScriptedSdk::Info("unit_b"));
    sdk->Rewarded.OnAdHiddenEvent.Fire("unit_b", ScriptedSdk::Info("unit_b"));
    sdk->Rewarded.OnAdHiddenEvent.Fire("unit_a", ScriptedSdk::Info("unit_a"));
    EXPECT_EQ(closed, (std::vector<std::string>{"b:1", "a:0"}));
    // Each reloaded only its own unit after its close.
    EXPECT_EQ(sdk->Count("load_rewarded:unit_a"), 2);
    // One load comes from the construction, the second from the hidden event.
    EXPECT_EQ(sdk->Count("load_rewarded:unit_b"), 2);
}

TEST_F(MaxADLoaderTest, ARewardedVideoClosedBeforeTheRewardGivesFalseAndNoFinish) {
    auto loader = Make(ADType::RewardedVideo, "u");
    sdk->ready = {"u"};
    std::vector<bool> closes;
    loader->Show([&](bool r) { closes.push_back(r); });
    sdk->Rewarded.OnAdHiddenEvent.Fire("u", ScriptedSdk::Info("u"));
    EXPECT_EQ(closes, std::vector<bool>{false});
    // The impression is logged by showing the ad; the finish needs the reward and so is still
    // absent here.
    EXPECT_EQ(Labels("ad_manual"), std::vector<std::string>{"rewarded_video_impression"});
    // The same loader is shown again: the false of the first close must not carry over, nor may
    // the reward of one showing count for another.
    loader->Show([&](bool r) { closes.push_back(r); });
    sdk->Rewarded.OnAdReceivedRewardEvent.Fire("u", {}, ScriptedSdk::Info("u"));
    sdk->Rewarded.OnAdHiddenEvent.Fire("u", ScriptedSdk::Info("u"));
    EXPECT_EQ(closes, (std::vector<bool>{false, true}));
    EXPECT_EQ(Labels("ad_manual"), (std::vector<std::string>{"rewarded_video_impression", "rewarded_video_impression",
                                                             "rewarded_video_finish"}));
}

TEST_F(MaxADLoaderTest, ACloseHandlerRunsOnceAndAStaleHiddenDoesNothing) {
    auto loader = Make(ADType::Interstitial, "i", ADPlacement::passive);
    sdk->ready = {"i"};
    int closes = 0;
    loader->Show([&](bool) { ++closes; });
    // The display failure already closes the ad and starts the reload. Both hidden events then
    // find no handler left, so closes stays 1 and the loads stay 2.
    sdk->Interstitial.OnAdDisplayFailedEvent.Fire("i", MediationErrorInfo{-24, ""}, ScriptedSdk::Info("i", "net"));
    sdk->Interstitial.OnAdHiddenEvent.Fire("i", ScriptedSdk::Info("i"));
    sdk->Interstitial.OnAdHiddenEvent.Fire("i", ScriptedSdk::Info("i"));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(sdk->Count("load_interstitial:i"), 2); // the first load and the one after the failure
    // The label joins the network name from the ad info with a name for the error code, here -24.
    EXPECT_EQ(Labels("ad_ad_error"), std::vector<std::string>{"rewarded_video_error_net_FullscreenAdNotReady"});
}

TEST_F(MaxADLoaderTest, LoadFailuresBackOffTwoToSixtyFourSecondsOnTheFrameClock) {
    auto loader = Make(ADType::RewardedVideo, "u");
    std::vector<double> loadTimes{Quorlin::Platform::Time::FrameTime()};
    // The load made by the constructor is already counted, so the wait below ends at the first
    // load beyond it.
    size_t seen = 1;
    for (int failure = 0; failure < 7; ++failure) {
        sdk->Rewarded.OnAdLoadFailedEvent.Fire("u", MediationErrorInfo{-1000, ""});
        ASSERT_TRUE(
            backend->RunUntil([&] { return static_cast<size_t>(sdk->Count("load_rewarded:u")) > seen; }, 100 * 60));
        ++seen;
        loadTimes.push_back(Quorlin::Platform::Time::FrameTime());
    }
    // The delay doubles from 2 s and stops growing at 64 s, so the sixth and seventh failures wait
    // equally long. Eight load times give the seven gaps.
    const double expected[] = {2, 4, 8, 16, 32, 64, 64};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_NEAR(loadTimes[i + 1] - loadTimes[i], expected[i], 0.05) << i;
    // Only the delay is capped: the counter itself goes on to 7, and a successful load puts it
    // back to 0.
    EXPECT_EQ(loader->rewardedAdRetryAttempt, 7);
    sdk->Rewarded.OnAdLoadedEvent.Fire("u", ScriptedSdk::Info("u"));
    EXPECT_EQ(loader->rewardedAdRetryAttempt, 0);
}

TEST_F(MaxADLoaderTest, LoadErrorLabelsUseTheRewardedNamesForBothFormats) {
    auto loader = Make(ADType::Interstitial, "i", ADPlacement::passive);
    // Codes 204 and -1001 have names, while 1234 has none and appears as its number. A failed load
    // carries no ad info, and "max" stands where a display failure puts the network.
    sdk->Interstitial.OnAdLoadFailedEvent.Fire("i", MediationErrorInfo{204, ""});
    sdk->Interstitial.OnAdLoadFailedEvent.Fire("i", MediationErrorInfo{-1001, ""});
    sdk->Interstitial.OnAdLoadFailedEvent.Fire("i", MediationErrorInfo{1234, ""});
    EXPECT_EQ(Labels("ad_ad_error"),
              (std::vector<std::string>{"rewarded_video_error_max_no_fill", "rewarded_video_error_max_NetworkTimeout",
                                        "rewarded_video_error_max_1234"}));
}

TEST_F(MaxADLoaderTest, AnInterstitialsEventsCarryAnEmptyPlatformAndTheRevenueRecord) {
    auto loader = Make(ADType::Interstitial, "i", ADPlacement::passive);
    sdk->ready = {"i"};
    sdk->Interstitial.OnAdLoadedEvent.Fire("i", ScriptedSdk::Info("i", "net"));
    // Unlike a rewarded loader, an interstitial one reports no platform even after a load that
    // named its network. The event below therefore carries an empty ad_platform.
    EXPECT_FALSE(loader->GetPlatform());
    loader->Show({});
    const auto& e = events.back();
    EXPECT_EQ(e.event, "ad_passive");
    EXPECT_EQ(e.label, "interstitial_impression");
    EXPECT_EQ((*e.extra)["ad_platform"], "");
    EXPECT_EQ((*e.extra)["ad_mediation"], "max");
    // The revenue record is a JSON string compared as a whole, so the order of its keys and the
    // null placement matter too.
    EXPECT_EQ((*e.extra)["ad_ird"], R"({"adUnitIdentifier":"i","networkName":"net","networkPlacement":"np",)"
                                    R"("creativeIdentifier":"c1","placement":null,"revenue":0.25})");
    // The load event's extra: unit, placement number and the time the load took.
    const auto load =
        std::find_if(events.begin(), events.end(), [](const auto& x) { return x.event == "ad_load_interstitial"; });
    ASSERT_NE(load, events.end());
    EXPECT_EQ((*load->extra)["ad_id"], "i");
    EXPECT_EQ((*load->extra)["ad_placement"], 1);
}

TEST_F(MaxADLoaderTest, AFastLoaderReportsUnderManual) {
    auto loader = Make(ADType::RewardedVideo, "f", ADPlacement::manual);
    sdk->ready = {"f"};
    loader->Show({});
    EXPECT_EQ(events.back().event, "ad_manual");
}

TEST_F(MaxADLoaderTest, ANotReadyLoaderClosesWithFalseAndAnEmptyIdLoadsNothing) {
    // An empty unit id makes the constructor skip its load.
    auto empty = Make(ADType::RewardedVideo, "");
    EXPECT_TRUE(sdk->calls.empty());
    std::vector<bool> closes;
    empty->Show([&](bool r) { closes.push_back(r); });
    // A banner is a format this loader does not load either. Both Show calls answer false within
    // the call itself, as no SDK event is fired here.
    auto banner = Make(ADType::Banner, "b");
    banner->Show([&](bool r) { closes.push_back(r); });
    EXPECT_FALSE(banner->IsReady());
    EXPECT_EQ(closes, (std::vector<bool>{false, false}));
    EXPECT_TRUE(sdk->calls.empty());
}

} // namespace
} // namespace QuorlinTest
