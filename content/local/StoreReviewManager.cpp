#include "content/local/StoreReviewManager.h"

#include "content/hub/PlayRoomCenter.h"
#include "platform/core/SettingsStore.h"

namespace Korvo::Game {

StoreReviewManager::StoreReviewManager()
    : finishCount(Quorlin::Platform::SettingsStore::Instance().GetInt(kFinishCountKey, 0)) {}

void StoreReviewManager::RecordOnFinish() {
    auto& store = Quorlin::Platform::SettingsStore::Instance();
    if (store.GetInt(kIsShownKey, 0) == 1 || finishCount >= kFinishCountCap) return;
    ++finishCount;
    const int32_t progress = PlayRoomCenter::Instance().GetResultSummary().progress;
    recentlyRating = static_cast<int32_t>(progress / 100.0 * 3.0);
    store.SetInt(kFinishCountKey, finishCount);
}

} // namespace Korvo::Game
