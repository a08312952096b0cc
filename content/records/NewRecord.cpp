/*
 * Merges a play or an already known achievement into a stored best, field by field.
 */
#include "content/records/NewRecord.h"

#include <algorithm>

namespace Korvo::Game {

void NewRecord::Raise(std::optional<Achievement>& best, const ResultSummary& summary) {
    if (!best) best = Achievement{};
    // The two maxima are independent: a best of 80/500 and a play of 60/700 give 80/700, a pair
    // neither of them had.
    best->topProgress = std::max(best->topProgress, summary.progress);
    best->topScore = std::max(best->topScore, summary.score);
}

void NewRecord::Raise(std::optional<Achievement>& best, const std::optional<Achievement>& known) {
    if (!known) return;
    if (!best) best = Achievement{};
    best->topProgress = std::max(best->topProgress, known->topProgress);
    best->topScore = std::max(best->topScore, known->topScore);
}

} // namespace Korvo::Game
