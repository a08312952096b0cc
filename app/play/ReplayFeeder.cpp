/*
 * Replays recorded fingers through the touch input, using a frame-loop hook that walks the event
 * list once and keeps its place between frames.
 */
#include "app/play/ReplayFeeder.h"

#include "platform/core/Time.h"
#include "platform/engine/TouchInput.h"

namespace Quorlin::Play {

using namespace Quorlin::Platform;
using Korvo::Replay::FingerEventKind;

ReplayFeeder::ReplayFeeder(const std::vector<Korvo::Replay::FingerEvent>& events, int64_t baseFrame)
    : _events(events), _base(baseFrame) {
    _handle = FrameLoop::Instance().Add(FramePhase::Dispatch, [this] { Feed(); });
}

ReplayFeeder::~ReplayFeeder() {
    FrameLoop::Instance().Remove(_handle);
}

// With a base of 100, an event of frame 5 is delivered once the frame count reaches 105. The list
// must be in frame order, because the loop stops at the first event still to come.
void ReplayFeeder::Feed() {
    const int64_t frame = Time::FrameCount();
    auto& touch = TouchInput::Instance();
    // Events of frames already gone (none on virtual time) are delivered now, in order.
    while (_next < _events.size() && _base + static_cast<int64_t>(_events[_next].frame) <= frame) {
        const auto& e = _events[_next++];
        const Vec2 at{e.x, e.y};
        switch (e.kind) {
        case FingerEventKind::Down:
            _fingers[e.finger] = touch.PressFinger(at);
            break;
        case FingerEventKind::Move:
            if (auto it = _fingers.find(e.finger); it != _fingers.end()) touch.MoveFinger(it->second, at);
            break;
        case FingerEventKind::Up:
            // A move or release without a matching press is skipped. Erasing the entry frees the
            // recorded id for a later press.
            if (auto it = _fingers.find(e.finger); it != _fingers.end()) {
                touch.ReleaseFinger(it->second);
                _fingers.erase(it);
            }
            break;
        }
    }
}

} // namespace Quorlin::Play
