/*
 * Tests the built-in house ad SDK through a real MaxADLoader instead of scripted callbacks. Each
 * case installs a HouseAdSdk with its own options, creates a loader and runs frames so that
 * loading, countdown and closing happen by themselves. The outcome is read from the loader's
 * readiness, the close result and the tracked events.
 */
#include "ads/HouseAdSdk.h"

#include <gtest/gtest.h>

#include "ads/MaxADLoader.h"
#include "tests/ads/AdsFixture.h"

namespace QuorlinTest {
namespace {

using Korvo::Ads::HouseAdSdk;

class HouseAdSdkTest : public AdsFixture {
protected:
    // Replaces the scripted SDK that the fixture installed. A loader must be created after this
    // call to work with the house SDK.
    std::shared_ptr<HouseAdSdk> Install(HouseAdSdk::Options options) {
        auto house = std::make_shared<HouseAdSdk>(options);
        Korvo::Ads::MediationSdk::Install(house);
        return house;
    }
};

// With -1 nobody leaves, so the 3 s countdown completes and the result is true. Leaving after 1 s
// ends it early and gives false.
TEST_F(HouseAdSdkTest, TheRewardComesOnlyWhenTheCountdownCompletes) {
    struct Case {
        double leaveAfter;
        bool rewarded;
    } cases[] = {{-1.0, true}, {1.0, false}};
    for (const auto& c : cases) {
        HouseAdSdk::Options options;
        options.countdownSeconds = 3.0;
        options.leaveAfterSeconds = c.leaveAfter;
        auto house = Install(options);
        auto loader = std::make_shared<Korvo::Ads::MaxADLoader>(Korvo::Ads::ADPlacement::manual,
                                                                Korvo::Ads::ADType::RewardedVideo, "u");
        // Loading is not immediate; the ad becomes ready only once frames have run.
        backend->RunFrames(2);
        ASSERT_TRUE(loader->IsReady());
        // Stays empty until the close callback runs, which keeps "not closed yet" apart from
        // "closed without a reward".
        std::optional<bool> result;
        loader->Show([&](bool r) { result = r; });
        EXPECT_TRUE(house->IsDisplaying());
        EXPECT_FALSE(loader->IsReady());
        backend->RunUntil([&] { return result.has_value(); }, 600);
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, c.rewarded) << c.leaveAfter;
        backend->RunFrames(2);
        EXPECT_TRUE(loader->IsReady()); // loaded again after the close
        // Drops the loader before the next case installs another SDK, so it cannot react to that
        // one.
        loader.reset();
    }
}

// An empty inventory and a failing one both leave the loader not ready, and only the label of the
// error event tells them apart.
TEST_F(HouseAdSdkTest, WithoutFillOrWithFailuresNothingBecomesReady) {
    struct Case {
        HouseAdSdk::Inventory inventory;
        const char* label;
    } cases[] = {{HouseAdSdk::Inventory::None, "rewarded_video_error_max_no_fill"},
                 {HouseAdSdk::Inventory::Fail, "rewarded_video_error_max_AdLoadFailed"}};
    for (const auto& c : cases) {
        // Clears the events of the previous case, since the comparison below expects exactly one
        // error label.
        events.clear();
        HouseAdSdk::Options options;
        options.inventory = c.inventory;
        Install(options);
        auto loader = std::make_shared<Korvo::Ads::MaxADLoader>(Korvo::Ads::ADPlacement::manual,
                                                                Korvo::Ads::ADType::RewardedVideo, "u");
        backend->RunFrames(2);
        EXPECT_FALSE(loader->IsReady());
        EXPECT_EQ(Labels("ad_ad_error"), std::vector<std::string>{c.label});
    }
}

} // namespace
} // namespace QuorlinTest
