// The revive of a headless play through the game flow, with its advertisement served by the
// game's own server: watched to its end it refills the blood and its reward is stored; without
// fill the offer's continue shows the toast; a player who leaves early gets no reward and the
// server stores none.
#include "E2eFixture.h"

#include "ads/ADHelper.h"
#include "app/flow/GameFlow.h"
#include "app/flow/HeadlessFlow.h"
#include "content/fetch/BeatmapResourceManager.h"
#include "content/hub/BeginnerGuiderHelper.h"
#include "platform/core/Log.h"
#include "screens/I18N.h"
#include "server/storage/HouseAdImpressions.h"
#include "services/UDIDManager.h"

namespace QuorlinE2e {
namespace {

using Quorlin::App::GameFlow;
using Quorlin::App::HeadlessFlow;
using Quorlin::Play::PlayOptions;

class HeadlessFlowAdsTest : public E2eFixture {
protected:
    void SetUp() override {
        E2eFixture::SetUp();
        contentDir = dataDir / "content";
        fs::copy(CatalogueDir(), contentDir, fs::copy_options::recursive);
        // One blood per stage, so the first miss opens the revive offer.
        auto catalogue = nlohmann::json::parse(ReadText(contentDir / "catalogue.json"));
        for (auto& song : catalogue["items"])
            for (const char* level : {"easy", "normal", "hard"})
                if (song.contains(level)) song[level]["stage"]["hp"] = 1;
        WriteText(contentDir / "catalogue.json", catalogue.dump());
        // The offer opens without a ready advertisement, so its continue can find none.
        WriteText(contentDir / "app_config.json", R"({"shms": false})");
        Korvo::Game::BeatmapResourceManager::Instance().persistentDataPath = dataDir.string();
        Korvo::Game::BeginnerGuiderHelper::SetShowed();
        options.fps = 30;
        options.input = PlayOptions::Input::File; // nobody touches: the blood runs out
        options.revive = PlayOptions::Revive::Accept;
    }
    void TearDown() override {
        flow.reset();
        Korvo::Ads::ADHelper::ShowToast = nullptr;
        E2eFixture::TearDown();
    }

    // The local server with its ad network serving as --ads says, then one play of the stage.
    HeadlessFlow::Stop Play(PlayOptions::Ads ads) {
        options.ads = ads;
        local = std::make_unique<Quorlin::App::LocalServerBootstrap>();
        Quorlin::App::LocalServerOptions o;
        o.contentDir = contentDir;
        o.dataDir = dataDir;
        o.requestLog = [](const std::string&) {};
        Quorlin::Server::HouseAdSettings s;
        s.seed = 1;
        s.countdownMs = 1000;
        s.fillRate = ads == PlayOptions::Ads::Fill ? 1.0 : 0.0;
        s.failRate = ads == PlayOptions::Ads::Fail ? 1.0 : 0.0;
        o.houseAds = s;
        EXPECT_TRUE(local->StartIfNeeded(o));
        auto task = Quorlin::Platform::RunOnWorker([] { return GameFlow::FindStage(std::string(kAid) + "_easy"); });
        EXPECT_TRUE(Finish(task));
        flow = std::make_unique<HeadlessFlow>(options, QUORLIN_ASSETS_DIR);
        // The start-up connects the game's toast, which writes what it shows to the log.
        auto previous = Quorlin::Platform::Log::SetSink([this](Quorlin::Platform::LogLevel, std::string_view line) {
            if (line.find("ADHelper >> toast: ") == 0) toasts.emplace_back(line.substr(19));
        });
        flow->Begin(task.Result());
        const auto stop = flow->Run();
        Quorlin::Platform::Log::SetSink(std::move(previous));
        return stop;
    }
    std::vector<Quorlin::Server::HouseAdImpressions::Row> Stored() {
        return Quorlin::Server::HouseAdImpressions((dataDir / "local-server.db").string())
            .OfDevice(Korvo::Game::UDIDManager::UDID());
    }

    fs::path contentDir;
    PlayOptions options;
    std::unique_ptr<HeadlessFlow> flow;
    std::vector<std::string> toasts;
};

TEST_F(HeadlessFlowAdsTest, AServedReviveWatchedToItsEndRefillsTheBloodAndIsRewardedOnTheServer) {
    ASSERT_EQ(Play(PlayOptions::Ads::Fill), HeadlessFlow::Stop::Played);
    const auto outcome = flow->Outcome();
    EXPECT_EQ(outcome.ending, "finish") << "revived at every emptying of the blood";
    EXPECT_GT(SummaryOf(outcome.summary).at("blood"), "0");
    EXPECT_TRUE(toasts.empty());
    const auto rows = Stored();
    int rewarded = 0;
    for (const auto& r : rows) {
        if (!r.rewardedMs) continue;
        ++rewarded;
        ASSERT_TRUE(r.shownMs.has_value());
        EXPECT_GE(*r.rewardedMs - *r.shownMs, 1000);
    }
    EXPECT_GE(rewarded, 1);
}

TEST_F(HeadlessFlowAdsTest, WithoutFillTheOffersContinueShowsTheToast) {
    Play(PlayOptions::Ads::None);
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.front(), Korvo::Game::I18N::Text("ad_no_fill_retry_later"));
    EXPECT_NE(flow->Outcome().ending, "finish");
    EXPECT_TRUE(Stored().empty()) << "nothing was served";
}

TEST_F(HeadlessFlowAdsTest, APlayerWhoLeavesTheVideoEarlyIsNotRevivedAndNoRewardIsStored) {
    options.revive = PlayOptions::Revive::Decline;
    Play(PlayOptions::Ads::Fill);
    EXPECT_NE(flow->Outcome().ending, "finish");
    const auto rows = Stored();
    for (const auto& r : rows)
        EXPECT_FALSE(r.rewardedMs.has_value()) << r.impressionId;
}

} // namespace
} // namespace QuorlinE2e
