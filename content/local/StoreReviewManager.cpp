/*
 * Decides when the review prompt is due from a stored finish count, a stored flag and the latest
 * rating, which lives in memory. RecordOnFinish reads the play room hub's summary, so that must be
 * stored before the call.
 */
#include "content/local/StoreReviewManager.h"

#include "content/hub/PlayRoomCenter.h"
#include "platform/core/SettingsStore.h"
#include "services/AppConfigManager.h"

#include <cmath>

namespace Korvo::Game {

StoreReviewManager::StoreReviewManager()
    : finishCount(Quorlin::Platform::SettingsStore::Instance().GetInt(kFinishCountKey, 0)) {}

bool StoreReviewManager::isShown() const {
    return Quorlin::Platform::SettingsStore::Instance().GetInt(kIsShownKey, 0) == 1;
}

void StoreReviewManager::SetIsShown(bool shown) {
    Quorlin::Platform::SettingsStore::Instance().SetInt(kIsShownKey, shown ? 1 : 0);
}

void StoreReviewManager::RecordOnFinish() {
    auto& store = Quorlin::Platform::SettingsStore::Instance();
    if (isShown() || finishCount >= kFinishCountCap) return;
    ++finishCount;
    const int32_t progress = PlayRoomCenter::Instance().GetResultSummary().progress;
    // The cast cuts off the fraction, so three stars need full progress: 100 gives 3, 99 gives 2
    // (2.97), and 66 gives 1 (1.98).
    recentlyRating = static_cast<int32_t>(static_cast<float>(progress) / 100.0f * 3.0f);
    store.SetInt(kFinishCountKey, finishCount);
}

bool StoreReviewManager::ShouldShowStoreReview() const {
    if (isShown()) return false;
    double threshold = kDefaultThreshold;
    if (auto configured = AppConfigManager::Instance().TryGetNumValue(kThresholdConfigKey)) {
        // A NaN threshold would make the comparison below false and let any count pass, so the
        // default stays in force.
        if (std::isfinite(*configured)) threshold = *configured;
    }
    if (threshold > finishCount) return false;
    return recentlyRating > 2;
}

void StoreReviewManager::MarkIsShown() {
    SetIsShown(true);
    Quorlin::Platform::SettingsStore::Instance().Save();
}

} // namespace Korvo::Game
