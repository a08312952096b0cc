#pragma once
// Fingers on the screen. Positions are pixels from the lower-left corner of the screen.
// A backend (or a test) queues finger events at any time; they take effect in the Input phase
// of the next frame: the list of fingers down is updated and the down / move / up handlers are
// called in the order the events were queued.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/EngineMath.h"

namespace Quorlin::Platform {

struct Finger {
    int id = 0;
    Vec2 screenPosition;
    Vec2 startScreenPosition;
    int64_t downFrame = 0;
};

class TouchInput {
public:
    using Handler = std::function<void(const Finger&)>;
    using HandlerId = int;

    static TouchInput& Instance();

    // Fingers currently down, in the order they went down.
    const std::vector<Finger>& Fingers() const { return _fingers; }
    const Finger* FindFinger(int id) const;

    HandlerId AddFingerDownHandler(Handler h) { return AddHandler(Kind::Down, std::move(h)); }
    HandlerId AddFingerUpHandler(Handler h) { return AddHandler(Kind::Up, std::move(h)); }
    HandlerId AddFingerMoveHandler(Handler h) { return AddHandler(Kind::Move, std::move(h)); }
    void RemoveHandler(HandlerId id);

    // Scripted fingers (headless backend, tests) and the entry points of a real backend.
    int PressFinger(Vec2 position);
    void MoveFinger(int id, Vec2 position);
    void ReleaseFinger(int id);
    // Releases every finger (the app lost focus).
    void ReleaseAll();

    Vec2 ScreenSize() const { return _screenSize; }
    void SetScreenSize(Vec2 size) { _screenSize = size; }
    // Cut-out rectangles (camera notches) in screen pixels.
    const std::vector<Rect>& CutOuts() const { return _cutOuts; }
    void SetCutOuts(std::vector<Rect> cutOuts) { _cutOuts = std::move(cutOuts); }
    // The screen minus cut-outs along its edges; set by the backend, default the whole screen.
    Rect SafeArea() const;
    void SetSafeArea(Rect area) {
        _safeArea = area;
        _hasSafeArea = true;
    }

    // Input phase.
    void Deliver();
    void Reset();

private:
    enum class Kind { Down, Move, Up };
    struct Event {
        Kind kind;
        int id;
        Vec2 position;
    };
    // Handlers sit behind pointers and a removed one is only marked while handlers run (swept
    // afterwards), so a handler may add or remove handlers and delivery copies nothing.
    struct HandlerEntry {
        HandlerId id;
        Kind kind;
        Handler handler;
        bool removed = false;
    };
    HandlerId AddHandler(Kind kind, Handler h);
    void Call(Kind kind, const Finger& f);
    void SweepHandlers();

    std::vector<Finger> _fingers;
    std::vector<Event> _queue;
    std::vector<Event> _delivering; // the queue being delivered; its storage is reused
    std::vector<std::unique_ptr<HandlerEntry>> _handlers;
    int _calling = 0;
    HandlerId _nextHandler = 1;
    int _nextFinger = 1;
    Vec2 _screenSize{1080, 1920};
    std::vector<Rect> _cutOuts;
    Rect _safeArea;
    bool _hasSafeArea = false;
};

} // namespace Quorlin::Platform
