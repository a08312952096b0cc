// What each way out of a play leaves behind: only a play that ended (finished or out of blood)
// counts as a finished song for the store-review prompt and has its result report kept.
#include <gtest/gtest.h>

#include "PlayTestSupport.h"
#include "SmallPlayRoom.h"
#include "content/hub/PlayRoomCenter.h"
#include "content/local/StoreReviewManager.h"
#include "platform/core/SettingsStore.h"
#include "platform/engine/Engine.h"
#include "playroom/view/controller/GameStageController.h"
#include "services/ResultReportOutbox.h"

#include <unistd.h>

#include <filesystem>

namespace Korvo::Game {
namespace {

using namespace Quorlin::Platform;

TEST(GameStageControllerEndingsTest, OnlyAnEndedPlayCountsForTheReviewAndIsReported) {
    const auto dir = std::filesystem::temp_directory_path() / ("quorlin-endings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // A store of its own: the finished-song count is saved with the play's best.
    ASSERT_TRUE(SettingsStore::Instance().Open(dir));
    // No device id is installed, so reports stay kept and nothing is sent.
    ResultReportOutbox::Instance().Open(dir);
    struct Case {
        const char* name;
        void (GameStageController::*end)();
        int finished;
        std::size_t reports;
    };
    const Case cases[] = {
        {"restart", &GameStageController::Restart, 0, 0},
        {"quit", &GameStageController::Quite, 0, 0},
        {"game over", &GameStageController::GameOver, 1, 1},
    };
    for (const auto& c : cases) {
        std::unique_ptr<HeadlessBackend> backend;
        Node* root = Quorlin::Play::Testing::LoadSmallPlayRoom(backend);
        ASSERT_NE(root, nullptr);
        auto* controller = root->AddComponent<GameStageController>();
        backend->RunFrame();
        controller->Play();
        backend->RunFrames(120);
        const int before = StoreReviewManager::Instance().FinishCount();
        const std::size_t reportsBefore = ResultReportOutbox::Instance().Pending().size();
        (controller->*c.end)();
        EXPECT_EQ(StoreReviewManager::Instance().FinishCount() - before, c.finished) << c.name;
        EXPECT_EQ(ResultReportOutbox::Instance().Pending().size() - reportsBefore, c.reports) << c.name;
        Engine::Instance().Reset();
        backend.reset();
    }
    const auto kept = ResultReportOutbox::Instance().Pending();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].body["sid"], "s");
    EXPECT_EQ(kept[0].body["client_id"], PlayRoomCenter::Instance().RoundID());
    ResultReportOutbox::Instance().Close();
    SettingsStore::Instance().DeleteAll();
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace Korvo::Game
