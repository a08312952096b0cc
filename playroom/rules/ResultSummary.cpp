/*
 * Turns the result of a play into pairs of key and text, numbers in decimal and the combo flag as
 * a capitalised True or False, so whatever reads the pairs has to match these exact spellings.
 */
#include "playroom/rules/ResultSummary.h"

namespace Korvo::Game {

std::vector<std::pair<std::string, std::string>> ResultSummary::ToDict() const {
    return {
        {"sid", sid},
        {"miss", std::to_string(miss)},
        {"perfect", std::to_string(perfect)},
        {"great", std::to_string(great)},
        {"good", std::to_string(good)},
        {"blood", std::to_string(blood)},
        {"score", std::to_string(score)},
        {"max_combo", std::to_string(maxCombo)},
        {"all_combo", allCombo ? "True" : "False"},
        {"node_count", std::to_string(nodeCount)},
        {"max_score", std::to_string(maxScore)},
        {"top_star", std::to_string(topStar)},
        {"progress", std::to_string(progress)},
    };
}

} // namespace Korvo::Game
