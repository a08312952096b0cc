#include "content/records/NewRecord.h"

#include <algorithm>

namespace Korvo::Game {

void NewRecord::Raise(std::optional<Achievement>& best, const ResultSummary& summary) {
    if (!best) best = Achievement{};
    best->topProgress = std::max(best->topProgress, summary.progress);
    best->topScore = std::max(best->topScore, summary.score);
}

} // namespace Korvo::Game
