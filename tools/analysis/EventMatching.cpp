/*
 * Scores detections against references in one forward walk over both lists.
 */
#include "tools/analysis/EventMatching.h"

#include <cmath>

namespace Quorlin::Analysis {

double MatchScore::FMeasure() const {
    const double p = Precision(), r = Recall();
    return p + r > 0 ? 2 * p * r / (p + r) : 0.0;
}

// The counts are set before the walk, so empty lists still give a well-defined score of 0.
MatchScore MatchEvents(const std::vector<double>& detected, const std::vector<double>& reference, double toleranceMs) {
    MatchScore score;
    score.detected = detected.size();
    score.reference = reference.size();
    std::size_t d = 0;
    for (const double ref : reference) {
        // Detections before this window are dropped for good, because later references start no
        // earlier.
        while (d < detected.size() && detected[d] < ref - toleranceMs)
            ++d;
        if (d == detected.size()) break;
        // Greedy in time order: a reference takes the earliest unused detection in its window.
        if (std::abs(detected[d] - ref) <= toleranceMs) {
            ++score.matched;
            ++d;
        }
    }
    return score;
}

} // namespace Quorlin::Analysis
