// The revive offer against the house-ad network's inventories.
#include <gtest/gtest.h>

#include "PlayTestSupport.h"
#include "ads/ADHelper.h"
#include "app/play/HeadlessPlay.h"
#include "services/AppConfigManager.h"

namespace Quorlin::Play {
namespace {

using Testing::kSmallBeatmap;
using Testing::OptionsFor;

class HeadlessPlayAdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Korvo::Ads::ADHelper::ShowToast = [this](const std::string& key) { toasts.push_back(key); };
    }
    void TearDown() override {
        Korvo::Ads::ADHelper::ShowToast = nullptr;
        Korvo::Game::AppConfigManager::Instance().configs.erase("shms");
    }
    PlayOutcome Play(PlayOptions o) { return HeadlessPlay::Run(o, QUORLIN_ASSETS_DIR, {}); }
    Testing::TempFiles files;
    std::string beatmap = files.Write("b.json", kSmallBeatmap);
    std::vector<std::string> toasts;
};

TEST_F(HeadlessPlayAdsTest, WithoutInventoryTheOffersContinueShowsTheToast) {
    // The revive offer opens without a ready advertisement only when the rule allows it.
    Korvo::Game::AppConfigManager::Instance().configs["shms"] = false;
    for (const auto ads : {PlayOptions::Ads::None, PlayOptions::Ads::Fail}) {
        toasts.clear();
        auto o = OptionsFor(beatmap);
        o.hp = 2;
        o.ads = ads;
        o.revive = PlayOptions::Revive::Accept;
        const auto out = Play(o);
        ASSERT_FALSE(toasts.empty());
        EXPECT_EQ(toasts.front(), "ad_no_fill_retry_later");
        EXPECT_EQ(out.cells[4].result, "None"); // never revived
    }
}

TEST_F(HeadlessPlayAdsTest, AFilledReviveIsWatchedToItsEndAndRefillsTheBlood) {
    auto o = OptionsFor(beatmap);
    o.hp = 2;
    o.ads = PlayOptions::Ads::Fill;
    o.revive = PlayOptions::Revive::Accept;
    const auto out = Play(o);
    EXPECT_TRUE(toasts.empty());
    // Revived at the second miss: the play goes on to the later cells (missed as well, with
    // revives in between), and the blood was refilled each time.
    EXPECT_NE(out.cells[4].result, "None");
}

} // namespace
} // namespace Quorlin::Play
