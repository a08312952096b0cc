/*
 * Walks the finger events once, in order, and returns the reason for the first that no real play
 * could hold. The set of fingers currently down carries the state from one event to the next.
 */
#include "playroom/replay/ReplayChecks.h"

#include <cmath>
#include <unordered_set>

namespace Korvo::Replay {

namespace {

// A play may run past its song by its start panel, pauses, countdowns and revives; beyond this
// many seconds more than the song, no input can still be judged.
constexpr double kSlackSeconds = 120.0;

} // namespace

std::optional<std::string> ReplayChecks::FindImpossible(const Replay& replay, double songMs) {
    std::unordered_set<uint32_t> down;
    // A 180000 ms song at 60 fps gives (180 + 120) * 60 = 18000: frame 18000 passes, 18001 does
    // not.
    const double lastFrame = std::floor((songMs / 1000.0 + kSlackSeconds) * replay.fps);
    uint32_t previous = 0;
    for (size_t i = 0; i < replay.events.size(); ++i) {
        const FingerEvent& e = replay.events[i];
        const std::string at = "finger event " + std::to_string(i + 1) + " (frame " + std::to_string(e.frame) + ")";
        // Events in the same frame are fine; only a step back is refused.
        if (e.frame < previous) return at + " comes before the event it follows";
        previous = e.frame;
        if (e.frame >= replay.frames) return at + " is after the play's last frame";
        if (static_cast<double>(e.frame) > lastFrame) return at + " is outside the song";
        // NaN would slip through the comparisons, so finiteness is tested too. Positions exactly
        // on an edge pass.
        if (!std::isfinite(e.x) || !std::isfinite(e.y) || e.x < 0 || e.y < 0 || e.x > replay.screenWidth ||
            e.y > replay.screenHeight)
            return at + " is off the screen";
        switch (e.kind) {
        case FingerEventKind::Down:
            if (!down.insert(e.finger).second) return at + " puts down a finger that is already down";
            // Counted after the insert, so the eleventh finger is the one refused.
            if (static_cast<int>(down.size()) > kMaxFingers)
                return at + " puts down more than " + std::to_string(kMaxFingers) + " fingers at once";
            break;
        case FingerEventKind::Move:
            if (!down.contains(e.finger)) return at + " moves a finger that is not down";
            break;
        case FingerEventKind::Up:
            if (down.erase(e.finger) == 0) return at + " lifts a finger that is not down";
            break;
        }
    }
    // Fingers still down at the end are accepted.
    return std::nullopt;
}

} // namespace Korvo::Replay
