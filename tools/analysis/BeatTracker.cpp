/*
 * Picks beat frames by dynamic programming: each frame's score is its envelope value plus the best
 * earlier score, less a penalty for straying from the local period. Back links record the choices,
 * and following them from a strong late frame yields the beats in ascending order.
 */
#include "tools/analysis/BeatTracker.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorlin::Analysis {

std::vector<std::size_t> BeatTracker::Track(const std::vector<float>& envelope,
                                            const std::vector<float>& periodFrames) {
    std::vector<std::size_t> beats;
    const std::size_t n = std::min(envelope.size(), periodFrames.size());
    if (n == 0) return beats;
    std::vector<double> score(n, 0.0);
    std::vector<std::ptrdiff_t> back(n, -1);
    for (std::size_t t = 0; t < n; ++t) {
        const double period = std::max(1.0f, periodFrames[t]);
        // With a period of 10, frame 100 looks for its predecessor in frames 80 to 95. The minimum
        // period of 1 keeps the range before t, where scores are final and the logarithm is
        // defined.
        const std::ptrdiff_t from =
            static_cast<std::ptrdiff_t>(t) - static_cast<std::ptrdiff_t>(std::round(2.0 * period));
        const std::ptrdiff_t to =
            static_cast<std::ptrdiff_t>(t) - static_cast<std::ptrdiff_t>(std::round(period / 2.0));
        double best = -std::numeric_limits<double>::infinity();
        std::ptrdiff_t bestAt = -1;
        for (std::ptrdiff_t p = std::max<std::ptrdiff_t>(0, from); p <= to; ++p) {
            // The logarithm penalises half and double the period equally.
            const double gap = std::log(static_cast<double>(static_cast<std::ptrdiff_t>(t) - p) / period);
            const double s = score[static_cast<std::size_t>(p)] - Tightness * gap * gap;
            if (s > best) {
                best = s;
                bestAt = p;
            }
        }
        // A frame without a predecessor starts a chain with its envelope value alone.
        score[t] = envelope[t] + (bestAt >= 0 ? best : 0.0);
        back[t] = bestAt;
    }
    // The chain ends on the best frame within the last period.
    const std::size_t tail = static_cast<std::size_t>(std::max(1.0f, periodFrames[n - 1]));
    std::size_t end = n > tail ? n - tail : 0;
    for (std::size_t t = end; t < n; ++t) {
        if (score[t] > score[end]) end = t;
    }
    for (std::ptrdiff_t t = static_cast<std::ptrdiff_t>(end); t >= 0; t = back[static_cast<std::size_t>(t)]) {
        beats.push_back(static_cast<std::size_t>(t));
    }
    std::reverse(beats.begin(), beats.end());
    return beats;
}

} // namespace Quorlin::Analysis
