/*
 * Queues finger events and plays them back once per frame through Deliver, which updates the list
 * of fingers down and calls the handlers of the matching kind. Press, move and release only add to
 * the queue. Handlers may add or remove handlers while they run: the call depth in _calling
 * decides whether removed entries are swept now or when the outermost call ends.
 */
#include "platform/engine/TouchInput.h"

#include "platform/engine/InputActivity.h"

#include <algorithm>

#include "platform/core/Time.h"

namespace Quorlin::Platform {

TouchInput& TouchInput::Instance() {
    static TouchInput input;
    return input;
}

const Finger* TouchInput::FindFinger(int id) const {
    for (const auto& f : _fingers)
        if (f.id == id) return &f;
    return nullptr;
}

TouchInput::HandlerId TouchInput::AddHandler(Kind kind, Handler h) {
    const HandlerId id = _nextHandler++;
    _handlers.push_back(std::make_unique<HandlerEntry>(HandlerEntry{id, kind, std::move(h)}));
    return id;
}

void TouchInput::RemoveHandler(HandlerId id) {
    for (auto& e : _handlers)
        if (e->id == id) e->removed = true;
    // While a call is running, the sweep would free an entry whose function may be executing, so
    // it waits for Call.
    if (_calling == 0) SweepHandlers();
}

void TouchInput::SweepHandlers() {
    std::erase_if(_handlers, [](const std::unique_ptr<HandlerEntry>& e) { return e->removed; });
}

int TouchInput::PressFinger(Vec2 position) {
    const int id = _nextFinger++;
    _queue.push_back({Kind::Down, id, position});
    return id;
}

void TouchInput::MoveFinger(int id, Vec2 position) { _queue.push_back({Kind::Move, id, position}); }
void TouchInput::ReleaseFinger(int id) { _queue.push_back({Kind::Up, id, {}}); }

void TouchInput::ReleaseAll() {
    // The fingers stay listed until Deliver takes these events.
    for (const auto& f : _fingers) _queue.push_back({Kind::Up, f.id, {}});
}

Rect TouchInput::SafeArea() const {
    if (_hasSafeArea) return _safeArea;
    return {0, 0, _screenSize.x, _screenSize.y};
}

void TouchInput::Call(Kind kind, const Finger& f) {
    // Handlers added by a handler are called from the next event on.
    ++_calling;
    // The count is fixed up front, which leaves out handlers added during this call. Entries keep
    // their address when the vector grows, so e stays valid.
    const size_t count = _handlers.size();
    for (size_t i = 0; i < count && i < _handlers.size(); ++i) {
        HandlerEntry* e = _handlers[i].get();
        if (e->kind == kind && !e->removed) e->handler(f);
    }
    if (--_calling == 0) SweepHandlers();
}

void TouchInput::Deliver() {
    // Events queued by the handlers wait for the next frame.
    _delivering.clear();
    // Swapping leaves _queue empty for new events and reuses the storage of both vectors.
    _delivering.swap(_queue);
    for (const Event& e : _delivering) {
        switch (e.kind) {
        case Kind::Down: {
            Finger f{e.id, e.position, e.position, Time::FrameCount()};
            _fingers.push_back(f);
            InputActivity::NoteDown();
            Call(Kind::Down, f);
            break;
        }
        case Kind::Move: {
            auto it = std::find_if(_fingers.begin(), _fingers.end(), [&](const Finger& f) { return f.id == e.id; });
            if (it == _fingers.end()) break; // not down (already released): nothing to move
            it->screenPosition = e.position;
            // Handlers get a copy, since one that calls Reset empties _fingers.
            Finger f = *it;
            Call(Kind::Move, f);
            break;
        }
        case Kind::Up: {
            auto it = std::find_if(_fingers.begin(), _fingers.end(), [&](const Finger& f) { return f.id == e.id; });
            if (it == _fingers.end()) break;
            Finger f = *it;
            // Removed before the call, so handlers no longer find the finger in the list. The copy
            // carries its last known position, as a release brings none.
            _fingers.erase(it);
            Call(Kind::Up, f);
            break;
        }
        }
    }
}

void TouchInput::Reset() {
    _fingers.clear();
    _queue.clear();
    if (_calling == 0) {
        _handlers.clear();
    } else {
        for (auto& e : _handlers) e->removed = true;
    }
    // Finger ids start over but _nextHandler runs on, so a handler id kept from before cannot
    // remove a later handler.
    _nextFinger = 1;
    _cutOuts.clear();
    _hasSafeArea = false;
    _screenSize = {1080, 1920};
}

} // namespace Quorlin::Platform
