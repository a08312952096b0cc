// When the store review is asked for, and what asking does on the desktop.
#include "content/local/StoreReviewManager.h"
#include "content/hub/PlayRoomCenter.h"
#include "content/local/StoreReviewHelper.h"
#include "platform/core/SettingsStore.h"
#include "services/AppConfigManager.h"
#include "services/ServiceHooks.h"
#include "tests/platform/core/TempDir.h"

#include <gtest/gtest.h>

namespace Korvo::Game {
namespace {

using Quorlin::Platform::SettingsStore;

class StoreReviewManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SettingsStore::Instance().Open(dir.Path()));
        AppConfigManager::Instance().configs.clear();
    }
    void TearDown() override {
        AppConfigManager::Instance().configs.clear();
        // The hooks installed by a test capture its local variables by reference, so they must not
        // stay installed after it ends.
        Korvo::Utility::ServiceHooks::Reset();
        // The finish count and the shown mark are stored settings and would otherwise be found by
        // whatever uses the store next.
        SettingsStore::Instance().DeleteAll();
    }

    // One song ended by finishing with this progress; then whether the prompt would come.
    static bool Finish(StoreReviewManager& m, int progress) {
        // RecordOnFinish takes no argument; the progress reaches it through PlayRoomCenter's
        // result summary, which therefore has to be set first.
        ResultSummary s;
        s.progress = progress;
        PlayRoomCenter::Instance().SetResultSummary(s);
        m.RecordOnFinish();
        return m.ShouldShowStoreReview();
    }

    // As a member it outlives TearDown, so the store still has its directory when the settings are
    // deleted there.
    Quorlin::Platform::Testing::TempDir dir;
};

TEST_F(StoreReviewManagerTest, ThePromptComesAtTheThresholdAfterAThreeStarSongAndOnlyOnce) {
    struct Case {
        const char* name;
        std::optional<int> configured; // the app configuration's threshold
        std::vector<int> progresses;   // the songs finished, in order
        std::vector<bool> prompts;     // whether the prompt would come after each
    };
    // Both the count and the latest song matter. With 67 as the sixth progress the count reaches 6
    // but the song is below three stars, so no prompt comes. In the last row the threshold of 2 is
    // reached with a 99, and the prompt waits for the next 100, which shows that the count may be
    // past the threshold.
    const Case cases[] = {
        {"default threshold 6",
         std::nullopt,
         {100, 100, 100, 100, 100, 100},
         {false, false, false, false, false, true}},
        {"at the threshold with two stars",
         std::nullopt,
         {100, 100, 100, 100, 100, 67},
         {false, false, false, false, false, false}},
        {"configured 2", 2, {100, 100}, {false, true}},
        {"configured 2, the second song two stars, the third three", 2, {100, 99, 100}, {false, false, true}},
    };
    for (const auto& c : cases) {
        // The count is stored, so without this the second row would start from the first row's 6
        // and could prompt on its first song.
        SettingsStore::Instance().DeleteAll();
        AppConfigManager::Instance().configs.clear();
        // When nothing is configured the key stays absent, and the manager uses its default of 6.
        if (c.configured) AppConfigManager::Instance().configs[StoreReviewManager::kThresholdConfigKey] = *c.configured;
        // A new manager for each row, since the latest rating lives in the object and not in the
        // settings.
        StoreReviewManager m;
        for (std::size_t i = 0; i < c.progresses.size(); ++i)
            EXPECT_EQ(Finish(m, c.progresses[i]), c.prompts[i]) << c.name << ", song " << i + 1;
    }
}

TEST_F(StoreReviewManagerTest, MarkIsShownIsStoredAtOnceAndEndsThePromptForGood) {
    StoreReviewManager m;
    for (int i = 0; i < 6; ++i)
        Finish(m, 100);
    ASSERT_TRUE(m.ShouldShowStoreReview());
    m.MarkIsShown();
    EXPECT_TRUE(m.isShown());
    EXPECT_FALSE(m.ShouldShowStoreReview());
    EXPECT_FALSE(Finish(m, 100));
    // On disk already: a new run (a fresh store) never prompts again.
    SettingsStore reopened;
    // A second store on the same directory sees only what has been written to disk, and the test
    // itself never asks for a save.
    ASSERT_TRUE(reopened.Open(dir.Path()));
    EXPECT_EQ(reopened.GetInt(StoreReviewManager::kIsShownKey, 0), 1);
}

TEST_F(StoreReviewManagerTest, TheFinishCountIsStoredAndStopsAtThirteen) {
    {
        StoreReviewManager m;
        // A progress of 34 counts as one star, so a later 100 would show in the rating if it were
        // still recorded.
        for (int i = 0; i < 13; ++i)
            Finish(m, 34);
        EXPECT_EQ(m.FinishCount(), 13);
        EXPECT_EQ(m.RecentlyRating(), 1);
        // The fourteenth changes neither the count nor the rating.
        Finish(m, 100);
        EXPECT_EQ(m.FinishCount(), 13);
        EXPECT_EQ(m.RecentlyRating(), 1);
    }
    // The first manager is gone by now, so the 13 can only come from the stored settings.
    StoreReviewManager next;
    EXPECT_EQ(next.FinishCount(), 13);
    EXPECT_EQ(next.RecentlyRating(), 0) << "the rating is this run's only";
}

TEST_F(StoreReviewManagerTest, OnTheDesktopTheReviewOpensTheProjectsPageFromTheSetting) {
    std::vector<std::string> opened;
    std::optional<std::string> page;
    Korvo::Utility::ServiceHooks hooks;
    // The hook captures page by reference, so setting it further down changes the next answer
    // without installing the hooks again.
    hooks.setting = [&](std::string_view key) -> std::optional<std::string> {
        if (key == StoreReviewHelper::kReviewUrlKey) return page;
        return std::nullopt;
    };
    hooks.openUrl = [&](const std::string& url) { opened.push_back(url); };
    Korvo::Utility::ServiceHooks::Install(std::move(hooks));
    StoreReviewHelper::RequestReview();
    EXPECT_TRUE(opened.empty()) << "no page set: nothing opens";
    page = "https://quorlin.invalid/review";
    StoreReviewHelper::RequestReview();
    EXPECT_EQ(opened, std::vector<std::string>{"https://quorlin.invalid/review"});
}

} // namespace
} // namespace Korvo::Game
