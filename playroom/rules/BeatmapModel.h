#pragma once
// The beatmap as it comes out of the decrypted beatmap JSON: one record per song, one action per
// note, in file order (never sorted; files list actions by ascending time).
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "playroom/rules/GameEnums.h"

namespace Korvo::Game {

struct BeatmapActionModel {
    // The tempo an action carries until the beatmap's own tempo is copied onto it.
    static constexpr float kInitialBpm = 96.0f;

    int32_t ts = 0;         // "ts": time of the note in ms from the start of the music
    int32_t nt = 0;         // "node_type": only 0 occurs
    int32_t at = 0;         // "action_type": 2 is a hold, anything else a tap
    int32_t transfer = 0;   // "transfer": carried, unused by play
    int32_t keyValue = 0;   // "key": raw lane number
    int32_t duration = 0;   // "duration": hold length in ms
    int32_t nodeID = 0;     // index in the beatmap's actions, set after reading
    float bpm = kInitialBpm; // tempo for hold checkpoints, set from the beatmap after reading

    // Lanes 0..2 as given; every other value, negative ones included, plays on the fourth lane.
    GameDetailKeyType key() const {
        return static_cast<uint32_t>(keyValue) < 3u ? static_cast<GameDetailKeyType>(keyValue) : GameDetailKeyType::Forth;
    }
    ActionType actionType() const { return at == 2 ? ActionType::Hold : ActionType::Hit; }
    NodeType nodeType() const { return NodeType::Single; }
};

struct BeatmapModel {
    int32_t totalTime = 0; // "total_time": length of the playable part in ms, 0 when not given
    float bpm = 0.0f;      // "bpm"
    std::vector<BeatmapActionModel> actions; // "actions"
    // MD5 of the decrypted beatmap text this record was read from, set by the loader that read
    // it (all zero when unknown): a play's replay names the beatmap it was played on by it.
    std::array<uint8_t, 16> sourceDigest{};

    // Gives every action its index as nodeID and the beatmap's tempo. Whoever reads a beatmap
    // runs this once before the play room sees it; scores are booked by nodeID.
    void NumberActions();
};

// Bounds that keep a hostile or broken beatmap from taking the game down. A real song has a few
// thousand actions and a few thousand scoring units; these leave a wide margin.
struct BeatmapLimits {
    static constexpr std::size_t kMaxTextBytes = 64u * 1024u * 1024u;
    static constexpr std::size_t kMaxActions = 100000;
    static constexpr int64_t kMaxScoringUnits = 1000000;
    static constexpr int32_t kMaxCheckPointsPerHold = 10000;
};

} // namespace Korvo::Game
