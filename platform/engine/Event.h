#pragma once
// A list of listeners called in the order they were added (button clicks, slider changes).
// Listeners added while the event is being raised are not called by that raise; listeners
// removed are not called after their removal.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace Quorlin::Platform {

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;
    using ListenerId = int;

    Event() = default;
    // A copy has the same listeners and a life of its own.
    Event(const Event& other) : _listeners(other._listeners), _next(other._next) { Sweep(); }
    Event& operator=(const Event& other) {
        if (this != &other) {
            _listeners = other._listeners;
            _next = other._next;
            Sweep();
        }
        return *this;
    }
    ~Event() { *_alive = false; }

    ListenerId AddListener(Listener l) {
        const ListenerId id = _next++;
        _listeners.push_back(std::make_shared<Entry>(Entry{id, std::move(l), true}));
        return id;
    }
    void RemoveListener(ListenerId id) {
        for (auto& e : _listeners)
            if (e->id == id) e->alive = false;
        if (_raising == 0) Sweep();
    }
    void RemoveAllListeners() {
        for (auto& e : _listeners) e->alive = false;
        if (_raising == 0) _listeners.clear();
    }
    size_t ListenerCount() const {
        return static_cast<size_t>(
            std::count_if(_listeners.begin(), _listeners.end(), [](const auto& e) { return e->alive; }));
    }
    // Walks the list in place (removed listeners are only marked while it runs), so raising an
    // event allocates nothing. A listener may destroy the event's owner: the walk then stops.
    void Invoke(Args... args) {
        const std::shared_ptr<bool> alive = _alive;
        ++_raising;
        const size_t count = _listeners.size();
        for (size_t i = 0; i < count && i < _listeners.size(); ++i) {
            const std::shared_ptr<Entry> e = _listeners[i];
            if (e->alive) e->fn(args...);
            if (!*alive) return;
        }
        if (--_raising == 0) Sweep();
    }

private:
    struct Entry {
        ListenerId id;
        Listener fn;
        bool alive;
    };
    void Sweep() {
        std::erase_if(_listeners, [](const auto& e) { return !e->alive; });
    }
    std::vector<std::shared_ptr<Entry>> _listeners;
    ListenerId _next = 1;
    int _raising = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace Quorlin::Platform
