#pragma once
// Whether a play set a new record on its difficulty, and the best that a play raises. A new
// record is a score above the best score of that difficulty from before the play; a difficulty
// never played before has a best of 0, so its first play shows a record when it scored at all.
// Pure: the result screen and the catalogue call these with the achievement they hold.
#include "content/records/Achievement.h"
#include "playroom/rules/ResultSummary.h"

#include <cstdint>
#include <optional>

namespace Korvo::Game {

class NewRecord {
public:
    // `bestBefore`: the stage's achievement as it was before this play (absent: never played).
    static bool Shows(const std::optional<Achievement>& bestBefore, int32_t score) {
        return score > (bestBefore ? bestBefore->topScore : 0);
    }

    // Raises `best` to this play's progress and score, creating it when absent.
    static void Raise(std::optional<Achievement>& best, const ResultSummary& summary);
    // Raises `best` to `known` where it is higher (absent `known`: no change).
    static void Raise(std::optional<Achievement>& best, const std::optional<Achievement>& known);
};

} // namespace Korvo::Game
