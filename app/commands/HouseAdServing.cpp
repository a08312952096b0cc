/*
 * Turns the --ads choice into settings for the local server's ad network: the seed and countdown
 * are the same for each choice, and only the two rates differ.
 */
#include "app/commands/HouseAdServing.h"

#include <cmath>

#include "app/play/HouseAds.h"

namespace Quorlin::App {

Server::HouseAdSettings HouseAdServingFor(const Quorlin::Play::PlayOptions& options) {
    Server::HouseAdSettings s;
    s.seed = 1;
    // Rounds instead of truncating, so a product just under a whole millisecond does not lose one.
    s.countdownMs = static_cast<int64_t>(std::lround(Quorlin::Play::HouseAds::kCountdownSeconds * 1000.0));
    switch (options.ads) {
    case Quorlin::Play::PlayOptions::Ads::Fill:
        s.failRate = 0.0;
        s.fillRate = 1.0;
        break;
    case Quorlin::Play::PlayOptions::Ads::None:
        s.failRate = 0.0;
        s.fillRate = 0.0;
        break;
    case Quorlin::Play::PlayOptions::Ads::Fail:
        s.failRate = 1.0;
        s.fillRate = 0.0;
        break;
    }
    return s;
}

} // namespace Quorlin::App
