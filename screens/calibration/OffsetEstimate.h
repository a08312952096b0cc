#pragma once
// The calibration arithmetic, free of the engine: how far each press lies from the beat it was
// aimed at, the player's steady offset from a run of presses with stray ones set aside, and the
// reading of a typed offset.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Korvo::Game::Calibration {

// At least this many presses must remain after the strays are set aside for an estimate.
inline constexpr size_t kMinPresses = 8;
// A press further than this from the median of all presses is a stray whatever the spread.
inline constexpr double kStrayWindowMs = 250.0;
// Presses within this of the median are always kept, so a very steady player (spread near 0)
// does not lose presses that are a millisecond off.
inline constexpr double kKeepWindowMs = 15.0;
// Presses spread wider than this (scaled median absolute deviation) are not aimed at the beat:
// no estimate is made from them.
inline constexpr double kMaxSpreadMs = 50.0;

// The press's offset from the nearest beat of a metronome whose first beat is at firstBeatMs
// and whose beats are beatMs apart: negative early, positive late, within half a beat. A press
// before the first beat is measured against the first beat.
double OffsetFromNearestBeat(double pressMs, double firstBeatMs, double beatMs);

struct OffsetEstimate {
    // The median of the kept presses, rounded to whole milliseconds.
    int32_t offsetMs = 0;
    size_t kept = 0;
    size_t rejected = 0;
};

// The steady offset of a run of press offsets: the presses further from their median than three
// scaled median absolute deviations (at least kKeepWindowMs) or than kStrayWindowMs are strays;
// the estimate is the median of the rest. None with fewer than kMinPresses kept, or when the
// presses spread wider than kMaxSpreadMs.
std::optional<OffsetEstimate> EstimateOffset(std::span<const double> offsetsMs);

// A typed offset: whole milliseconds with an optional sign and surrounding blanks. Values beyond
// ±kMaxOffsetMs are clamped (and said so); anything else is refused with a message.
struct TypedOffset {
    std::optional<int32_t> valueMs;
    bool clamped = false;
    // Empty when the value was taken as typed.
    std::string message;
};
TypedOffset ParseTypedOffset(std::string_view text);

} // namespace Korvo::Game::Calibration
