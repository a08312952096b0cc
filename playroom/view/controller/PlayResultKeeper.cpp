#include "playroom/view/controller/PlayResultKeeper.h"

#include "content/hub/PlayRoomCenter.h"
#include "content/local/PlayResultReport.h"
#include "content/local/StoreReviewManager.h"

namespace Korvo::Game {

void PlayResultKeeper::OnPlayEnded(const ResultSummary& summary) {
    auto& hub = PlayRoomCenter::Instance();
    const auto& stage = hub.StageModel();
    hub.SetBestBeforePlay(stage ? stage->achievement : std::nullopt);
    StoreReviewManager::Instance().RecordOnFinish();
    PlayResultReport::Report(summary, hub.RoundID());
}

} // namespace Korvo::Game
