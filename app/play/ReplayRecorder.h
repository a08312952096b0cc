#pragma once
// Records the fingers of a play as they are delivered: each down, move and up with the frame it
// took effect in, so a playback on the same frames gives the same judgements.
#include <cstdint>
#include <vector>

#include "platform/engine/TouchInput.h"
#include "playroom/replay/Replay.h"

namespace Quorlin::Play {

class ReplayRecorder {
public:
    // Hooks onto the touch input; the hooks go with the recorder. Frames are counted from
    // `baseFrame` (a play room the game flow opened at that frame).
    explicit ReplayRecorder(int64_t baseFrame = 0);
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    const std::vector<Korvo::Replay::FingerEvent>& Events() const { return _events; }

private:
    void Add(Korvo::Replay::FingerEventKind kind, const Quorlin::Platform::Finger& finger);

    int64_t _base = 0;
    std::vector<Korvo::Replay::FingerEvent> _events;
    std::vector<Quorlin::Platform::TouchInput::HandlerId> _handlers;
};

} // namespace Quorlin::Play
