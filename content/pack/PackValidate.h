#pragma once
// `validate`: what the play room would make of a plain beatmap, read with the game's own reader
// and timeline, plus the authoring faults the game tolerates silently (keys it folds onto the
// fourth lane, actions out of time order, cells that run into each other on one lane).
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "content/pack/PackTool.h"

namespace Quorlin::Pack {

struct BeatmapReport {
    float bpm = 0.0f;
    int32_t totalTime = 0;
    int32_t cells = 0;
    int32_t taps = 0;
    int32_t holds = 0;
    int32_t minHoldMs = 0; // 0 without holds
    int32_t maxHoldMs = 0;
    int32_t checkpoints = 0; // of all holds together
    int32_t minHoldCheckpoints = 0;
    int32_t maxHoldCheckpoints = 0;
    int32_t nodeCount = 0; // scoring units, as the timeline counts them
    int64_t maxScore = 0;  // 3 per scoring unit
    std::optional<int32_t> firstTs;
    std::optional<int32_t> lastTs;
    std::map<int, int32_t> cellsPerLane; // lane the game plays (0-3) -> cells
    std::vector<int32_t> keysOutOfRange; // action indexes whose raw key is not 0-3
    std::vector<int32_t> unsortedAt;     // action indexes whose ts is before the previous one
    // Pairs of action indexes on one lane where the second starts before the first has ended
    // (a tap "ends" at its own time, so two cells at one time on one lane overlap too).
    std::vector<std::pair<int32_t, int32_t>> laneOverlaps;
    int32_t dualPressureGroups = 0; // timestamps shared by two or more taps
    int32_t dualPressureCells = 0;  // cells the timeline marks as dual pressure

    // Anything the game would play differently from what the author most likely meant.
    bool HasProblems() const { return !keysOutOfRange.empty() || !unsortedAt.empty() || !laneOverlaps.empty(); }
};

// Reads the beatmap with the game's reader; none (and the reason in `error`) when the game
// could not read it.
std::optional<BeatmapReport> ValidateBeatmap(std::string_view text, std::string* error = nullptr);

void PrintBeatmapReport(const BeatmapReport& report, std::ostream& out);

PackCommand ValidateCommand();

} // namespace Quorlin::Pack
