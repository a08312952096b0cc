#pragma once
// When to ask the player for a store review: after enough finished songs, right after a song
// played to three stars, and only once per install. The finish count and the flag are stored;
// the rating of the latest song is kept for this run only.
#include <cstdint>

#include "services/Singletons.h"

namespace Korvo::Game {

class StoreReviewManager : public Korvo::Utility::Singleton<StoreReviewManager> {
public:
    static constexpr const char* kFinishCountKey = "STORE_REVIEW_FINISH_COUNT";
    static constexpr const char* kIsShownKey = "STORE_REVIEW_IS_SHOWN";
    // The app configuration's number of finished songs before the prompt may come.
    static constexpr const char* kThresholdConfigKey = "STORE_REVIEW_FINISH_COUNT";
    static constexpr int32_t kDefaultThreshold = 6;
    static constexpr int32_t kFinishCountCap = 13;

    StoreReviewManager();

    // After a play that ended by finishing or by running out of blood (a restart or a quit is
    // no finished song): one more finished song (up to the cap) and the rating, in stars, of
    // the summary stored in the play room hub.
    void RecordOnFinish();
    // Whether to ask now: not asked before, the threshold reached, and the latest song of this
    // run had three stars.
    bool ShouldShowStoreReview() const;
    // Stores that the review was asked for; saved at once, so a kill cannot ask twice.
    void MarkIsShown();

    // The stored flag (missing = not shown); setting it stores the value.
    bool isShown() const;
    void SetIsShown(bool shown);

    int32_t FinishCount() const { return finishCount; }
    int32_t RecentlyRating() const { return recentlyRating; }

private:
    int32_t finishCount = 0;
    int32_t recentlyRating = 0;
};

} // namespace Korvo::Game
