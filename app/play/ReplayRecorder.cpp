/*
 * Turns touch callbacks into replay events, with frame numbers relative to the base frame.
 */
#include "app/play/ReplayRecorder.h"

#include "platform/core/Time.h"

namespace Quorlin::Play {

using namespace Quorlin::Platform;
using Korvo::Replay::FingerEventKind;

ReplayRecorder::ReplayRecorder(int64_t baseFrame) : _base(baseFrame) {
    auto& touch = TouchInput::Instance();
    _handlers.push_back(touch.AddFingerDownHandler([this](const Finger& f) { Add(FingerEventKind::Down, f); }));
    _handlers.push_back(touch.AddFingerMoveHandler([this](const Finger& f) { Add(FingerEventKind::Move, f); }));
    _handlers.push_back(touch.AddFingerUpHandler([this](const Finger& f) { Add(FingerEventKind::Up, f); }));
}

ReplayRecorder::~ReplayRecorder() {
    // The handlers capture `this`, so they have to be removed before the recorder is gone.
    for (auto id : _handlers)
        TouchInput::Instance().RemoveHandler(id);
}

void ReplayRecorder::Add(FingerEventKind kind, const Finger& finger) {
    Korvo::Replay::FingerEvent e;
    // With a base of 100, a touch in frame 105 is stored as 5. Clamping before the cast keeps an
    // earlier frame from wrapping into a huge unsigned number.
    e.frame = static_cast<uint32_t>(std::max<int64_t>(0, Time::FrameCount() - _base));
    e.kind = kind;
    e.finger = static_cast<uint32_t>(std::max(0, finger.id));
    e.x = finger.screenPosition.x;
    e.y = finger.screenPosition.y;
    _events.push_back(e);
}

} // namespace Quorlin::Play
