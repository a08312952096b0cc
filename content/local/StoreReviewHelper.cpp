/*
 * Looks up the review page through the settings hook and opens it through the URL hook, logging
 * instead when either the page or the opener is missing.
 */
#include "content/local/StoreReviewHelper.h"

#include "platform/core/Log.h"
#include "services/ServiceHooks.h"

namespace Korvo::Game {

std::string StoreReviewHelper::ReviewUrl() {
    const auto& hooks = Korvo::Utility::ServiceHooks::Current();
    // The hook may not be installed; that reads the same as no page set.
    if (!hooks.setting) return {};
    return hooks.setting(kReviewUrlKey).value_or("");
}

void StoreReviewHelper::RequestReview() {
    const std::string url = ReviewUrl();
    if (url.empty()) {
        Quorlin::Platform::Log::Tagged("StoreReviewHelper", "no review page is set");
        return;
    }
    if (const auto& open = Korvo::Utility::ServiceHooks::Current().openUrl) {
        open(url);
    } else {
        Quorlin::Platform::Log::Tagged("StoreReviewHelper", "open " + url);
    }
}

} // namespace Korvo::Game
