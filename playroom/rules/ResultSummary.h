#pragma once
// The result of one play, handed to the hub at the end and read by the result screen.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Korvo::Game {

struct ResultSummary {
    std::string sid;
    std::string aid;
    int32_t perfect = 0;  // scoring units graded Perfect
    int32_t great = 0;    // taps graded Great
    int32_t good = 0;     // taps graded Good
    int32_t miss = 0;     // cells whose final result is Miss
    int32_t blood = 0;
    int32_t score = 0;
    int32_t maxCombo = 0;
    bool allCombo = false;
    int32_t nodeCount = 0;
    int32_t maxScore = 0;
    int32_t topStar = 0;
    int32_t progress = 0; // percent of the song played, 0..100

    // The record as reported, in a fixed key order (aid is not reported).
    std::vector<std::pair<std::string, std::string>> ToDict() const;
};

} // namespace Korvo::Game
