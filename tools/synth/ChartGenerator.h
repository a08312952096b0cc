#pragma once
// Turns the notes of a song into a playable beatmap per difficulty: taps on onsets, holds on
// long lead notes, lanes that follow the melody's rise and fall, drum hits where the melody
// rests. Every chart is fair by construction: at most two cells are ever active at once, cells
// of one lane never overlap and keep a minimum distance, and holds are long enough for their
// checkpoints to mean something.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/synth/SongScore.h"

namespace Quorlin::Synth {

// Same numbers as the game's beatmap difficulty.
enum class ChartDifficulty { Easy = 1, Normal = 2, Hard = 3 };

struct ChartCell {
    int32_t ts = 0;
    int32_t lane = 0;     // 0..3
    int32_t duration = 0; // > 0 for a hold
    bool IsHold() const { return duration > 0; }
    bool operator==(const ChartCell&) const = default;
};

// Limits a difficulty must respect; the generator never places a cell that breaks one.
struct ChartRules {
    int32_t minGapMs = 0;      // between cells at different times, any lanes
    int32_t sameLaneGapMs = 0; // from the end of one cell to the next on the same lane
    int32_t minHoldMs = 0;     // shorter long notes become taps
    int maxActive = 1;         // cells being played at one moment (holds count while held)
    bool chords = false;       // two taps at one time
};

struct Chart {
    float bpm = 120.0f;
    int32_t totalTime = 0;
    ChartDifficulty difficulty = ChartDifficulty::Normal;
    std::vector<ChartCell> cells; // ascending by ts, then lane

    // Scoring units the game will count: one per tap, one per hold head plus its checkpoints.
    int32_t NodeCount() const;
    // The plain beatmap JSON the game reads ("bpm", "total_time", "actions").
    std::string ToBeatmapJson() const;
};

class ChartGenerator {
public:
    // Cells enter the lanes 1500 ms before their time; the first one comes later than that so
    // it can be seen arriving from the top.
    static constexpr int32_t FirstCellMs = 2000;

    static ChartRules RulesFor(ChartDifficulty difficulty, double tempo);
    // Throws std::invalid_argument for a score whose tempo is outside what a description allows.
    static Chart Generate(const SongScore& score, ChartDifficulty difficulty);

    // The game's hold checkpoint rule: one checkpoint per sixteenth note of the beatmap's
    // tempo, at least one.
    static int32_t JudgeInterval(float bpm);
    static int32_t CheckpointCount(float bpm, int32_t duration);
};

std::string_view DifficultyName(ChartDifficulty difficulty);

} // namespace Quorlin::Synth
