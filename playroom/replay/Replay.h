#pragma once
// One recorded play: what is needed to play it again to the same frames and results (the stage,
// the beatmap's digest, the play's settings, every finger event with the frame it was delivered
// in) and the result the recorded play had.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "playroom/rules/InputOffset.h"
#include "playroom/rules/ResultSummary.h"

namespace Korvo::Replay {

inline constexpr int32_t kMaxInputOffsetMs = Korvo::Game::kMaxOffsetMs;

enum class FingerEventKind : uint8_t { Down = 0, Move = 1, Up = 2 };

struct FingerEvent {
    // The frame (0 is the play's first) in whose input phase the event was delivered.
    uint32_t frame = 0;
    FingerEventKind kind = FingerEventKind::Down;
    // The recorded play's finger id; a playback maps it to a finger of its own.
    uint32_t finger = 0;
    // Screen pixels from the lower-left corner.
    float x = 0;
    float y = 0;
    bool operator==(const FingerEvent&) const = default;
};

struct Replay {
    uint16_t rulesVersion = 0;
    std::string sid;
    std::string aid;
    // MD5 of the beatmap file's bytes as played.
    std::array<uint8_t, 16> beatmapDigest{};
    // Where the recording found its beatmap and music (a playback may be pointed elsewhere; the
    // digest decides whether the beatmap is the same).
    std::string beatmapPath;
    std::string musicPath;
    bool tutorial = false;
    int32_t hp = 100;
    double fps = 60.0;
    // The input offset the play was judged with (ms, within ±kMaxInputOffsetMs); part of the
    // record because it changes grades.
    int32_t inputOffsetMs = 0;
    bool reviveAccepted = false;
    bool adsFilled = false;
    float screenWidth = 1080.0f;
    float screenHeight = 1920.0f;
    // Frames the recorded play ran.
    uint32_t frames = 0;
    std::vector<FingerEvent> events;
    Korvo::Game::ResultSummary summary;
    // The recorded play's ending ("Complete", "Fail" ...).
    std::string ending;
};

} // namespace Korvo::Replay
