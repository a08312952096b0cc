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

    ListenerId AddListener(Listener l) {
        const ListenerId id = _next++;
        _listeners.push_back(std::make_shared<Entry>(Entry{id, std::move(l), true}));
        return id;
    }
    void RemoveListener(ListenerId id) {
        for (auto& e : _listeners)
            if (e->id == id) e->alive = false;
        std::erase_if(_listeners, [id](const auto& e) { return e->id == id; });
    }
    void RemoveAllListeners() {
        for (auto& e : _listeners) e->alive = false;
        _listeners.clear();
    }
    size_t ListenerCount() const { return _listeners.size(); }
    void Invoke(Args... args) {
        auto copy = _listeners;
        for (auto& e : copy)
            if (e->alive) e->fn(args...);
    }

private:
    struct Entry {
        ListenerId id;
        Listener fn;
        bool alive;
    };
    std::vector<std::shared_ptr<Entry>> _listeners;
    ListenerId _next = 1;
};

} // namespace Quorlin::Platform
