#pragma once
// Hands a store-review request to the platform. On the desktop there is no store: the
// "review" opens the project's page (the setting "quorlin.review_url") with the system's URL
// opener (ServiceHooks::openUrl). Without a page set, nothing opens (a log line). The outcome
// is not reported back; that the review was asked for is StoreReviewManager's record.
#include <string>

namespace Korvo::Game {

class StoreReviewHelper {
public:
    static constexpr const char* kReviewUrlKey = "quorlin.review_url";

    static void RequestReview();
    // The page RequestReview opens; empty when none is set.
    static std::string ReviewUrl();
};

} // namespace Korvo::Game
