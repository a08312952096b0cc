/*
 * Delivers named notifications synchronously: Post looks up the list for a name and runs its
 * handlers one after another on the calling thread. Handlers may add, remove or post again
 * meanwhile, so removal only marks an observer dead, and Compact erases the dead ones once
 * _postDepth is back at zero. Arguments travel beside the name in a small fixed array.
 */
#include "platform/core/NotificationHub.h"

#include <algorithm>

namespace Quorlin::Platform {

NotificationArgs::NotificationArgs(std::initializer_list<NotificationValue> values) {
    for (const auto& v : values) {
        Push(v);
    }
}

// Values past kCapacity are dropped silently, so a list of five keeps its first four.
void NotificationArgs::Push(NotificationValue v) {
    if (_count < kCapacity) {
        _values[_count++] = std::move(v);
    }
}

// A double is cut toward zero, so 2.9 reads as 2, and a bool reads as 1 or 0.
int64_t NotificationArgs::IntAt(size_t i, int64_t fallback) const {
    if (i >= _count) return fallback;
    if (auto p = std::get_if<int64_t>(&_values[i])) return *p;
    if (auto p = std::get_if<double>(&_values[i])) return static_cast<int64_t>(*p);
    if (auto p = std::get_if<bool>(&_values[i])) return *p ? 1 : 0;
    return fallback;
}

// Unlike in IntAt, a bool is not converted here and gives the fallback.
double NotificationArgs::DoubleAt(size_t i, double fallback) const {
    if (i >= _count) return fallback;
    if (auto p = std::get_if<double>(&_values[i])) return *p;
    if (auto p = std::get_if<int64_t>(&_values[i])) return static_cast<double>(*p);
    return fallback;
}

const void* NotificationArgs::PointerAt(size_t i) const {
    if (i >= _count) return nullptr;
    if (auto p = std::get_if<const void*>(&_values[i])) return *p;
    return nullptr;
}

std::string NotificationArgs::StringAt(size_t i) const {
    if (i >= _count) return {};
    if (auto p = std::get_if<std::string>(&_values[i])) return *p;
    return {};
}

NotificationHub& NotificationHub::Default() {
    static NotificationHub hub;
    return hub;
}

// The transparent hash lets the lookup use the string_view directly; a string is built only when
// the name has no entry yet.
NotificationHub::ObserverId NotificationHub::AddObserver(std::string_view name, const void* owner, Handler handler) {
    auto it = _observers.find(name);
    if (it == _observers.end()) {
        it = _observers.emplace(std::string(name), std::vector<std::shared_ptr<Observer>>{}).first;
    }
    // Ids rise from 1 across all names, so an id alone identifies an observer.
    ObserverId id = _nextId++;
    it->second.push_back(std::make_shared<Observer>(Observer{id, owner, std::move(handler), true}));
    return id;
}

// Inside a post, Compact returns at once and the dead entry stays in its list until the outermost
// post ends.
void NotificationHub::RemoveObserver(ObserverId id) {
    for (auto& [name, list] : _observers) {
        for (auto& o : list) {
            if (o->id == id) o->alive = false;
        }
    }
    _needsCompaction = true;
    Compact();
}

// Null is matched like any other owner: it removes the observers registered with a null owner.
void NotificationHub::RemoveObserver(const void* owner) {
    for (auto& [name, list] : _observers) {
        for (auto& o : list) {
            if (o->owner == owner) o->alive = false;
        }
    }
    _needsCompaction = true;
    Compact();
}

void NotificationHub::RemoveObserver(const void* owner, std::string_view name) {
    auto it = _observers.find(name);
    if (it == _observers.end()) return;
    for (auto& o : it->second) {
        if (o->owner == owner) o->alive = false;
    }
    _needsCompaction = true;
    Compact();
}

void NotificationHub::Post(std::string_view name, const NotificationArgs& args) {
    auto it = _observers.find(name);
    if (it == _observers.end()) return;
    ++_postDepth;
    // Index loop with a fixed end: observers added while posting are not called by this post,
    // and push_back may reallocate, so no references are held across a call.
    auto& list = it->second;
    // The reference to the list stays valid while handlers run: unordered_map does not move its
    // elements on a rehash, and Clear erases none during a post.
    const size_t count = list.size();
    for (size_t i = 0; i < count && i < list.size(); ++i) {
        // Hold the observer itself: the handler may add observers (reallocating the list)
        // or remove itself while it runs.
        std::shared_ptr<Observer> o = list[i];
        // An earlier handler of this same post may have removed this observer.
        if (!o->alive) continue;
        o->handler(args);
    }
    // With a post made inside a handler the depth goes 1, 2, 1, 0, and only the Compact at 0 may
    // erase.
    --_postDepth;
    Compact();
}

size_t NotificationHub::ObserverCount(std::string_view name) const {
    auto it = _observers.find(name);
    if (it == _observers.end()) return 0;
    return static_cast<size_t>(std::count_if(it->second.begin(), it->second.end(), [](const std::shared_ptr<Observer>& o) { return o->alive; }));
}

void NotificationHub::Clear() {
    // Erasing the map here would destroy the list that Post is still walking.
    if (_postDepth > 0) {
        for (auto& [name, list] : _observers) {
            for (auto& o : list) o->alive = false;
        }
        _needsCompaction = true;
        return;
    }
    _observers.clear();
}

void NotificationHub::Compact() {
    if (_postDepth > 0 || !_needsCompaction) return;
    for (auto& [name, list] : _observers) {
        std::erase_if(list, [](const std::shared_ptr<Observer>& o) { return !o->alive; });
    }
    _needsCompaction = false;
}

} // namespace Quorlin::Platform
