#pragma once
// Counts finished songs towards the store-review prompt. The count is stored; the rating of the
// latest song is kept for this run only.
#include <cstdint>

#include "services/Singletons.h"

namespace Korvo::Game {

class StoreReviewManager : public Korvo::Utility::Singleton<StoreReviewManager> {
public:
    static constexpr const char* kFinishCountKey = "STORE_REVIEW_FINISH_COUNT";
    static constexpr const char* kIsShownKey = "STORE_REVIEW_IS_SHOWN";
    static constexpr int32_t kFinishCountCap = 13;

    StoreReviewManager();

    // After every ending of a play: one more finished song (up to the cap) and the rating, in
    // stars, of the summary stored in the play room hub.
    void RecordOnFinish();
    int32_t FinishCount() const { return finishCount; }
    int32_t RecentlyRating() const { return recentlyRating; }

private:
    int32_t finishCount = 0;
    int32_t recentlyRating = 0;
};

} // namespace Korvo::Game
