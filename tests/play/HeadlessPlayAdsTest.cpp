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
        // Never revived: the offer stays open (the alert waits for its player) and the play
        // does not reach its end.
        EXPECT_NE(out.ending, "finish");
    }
}

TEST_F(HeadlessPlayAdsTest, AFilledReviveIsWatchedToItsEndAndRefillsTheBlood) {
    auto o = OptionsFor(beatmap);
    o.hp = 2;
    o.ads = PlayOptions::Ads::Fill;
    o.revive = PlayOptions::Revive::Accept;
    const auto out = Play(o);
    EXPECT_TRUE(toasts.empty());
    // Revived at every emptying of the blood: the play reaches its end and every cell is judged.
    EXPECT_EQ(out.ending, "finish");
    ASSERT_EQ(out.cells.size(), 5u);
    EXPECT_NE(out.cells[4].result, "None");
    EXPECT_EQ(out.summary.progress, 100);
}

} // namespace
} // namespace Quorlin::Play
