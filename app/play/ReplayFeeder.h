#pragma once
// Plays a replay's fingers back: in the Dispatch phase of each recorded frame it queues that
// frame's downs, moves and ups in their recorded order, so they take effect in the same frame's
// Input phase as they did when recorded.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/FrameLoop.h"
#include "playroom/replay/Replay.h"

namespace Quorlin::Play {

class ReplayFeeder {
public:
    // Hooks onto the frame loop; the hook goes with the feeder. `events` must outlive it. Their
    // frames count from `baseFrame` (a play room the game flow opened at that frame).
    explicit ReplayFeeder(const std::vector<Korvo::Replay::FingerEvent>& events, int64_t baseFrame = 0);
    ~ReplayFeeder();
    ReplayFeeder(const ReplayFeeder&) = delete;
    ReplayFeeder& operator=(const ReplayFeeder&) = delete;

private:
    void Feed();

    const std::vector<Korvo::Replay::FingerEvent>& _events;
    int64_t _base = 0;
    size_t _next = 0;
    // Recorded finger id -> this playback's finger id.
    std::unordered_map<uint32_t, int> _fingers;
    Quorlin::Platform::FrameLoop::Handle _handle{};
};

} // namespace Quorlin::Play
