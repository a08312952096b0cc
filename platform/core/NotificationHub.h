#pragma once
// In-process named notifications between parts that do not know each other
// ("PlayRoomHitNeedEffect" with a lane, "GameStateChanged" with two states, ...).
// Main thread only. Posting never allocates: arguments are a small fixed list of values.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace Quorlin::Platform {

// One argument: a number, a flag, a text or an opaque pointer (for example a state object).
using NotificationValue = std::variant<std::monostate, int64_t, double, bool, std::string, const void*>;

class NotificationArgs {
public:
    static constexpr size_t kCapacity = 4;

    NotificationArgs() = default;
    NotificationArgs(std::initializer_list<NotificationValue> values);

    size_t Size() const { return _count; }
    bool Empty() const { return _count == 0; }
    const NotificationValue& operator[](size_t i) const { return _values.at(i); }
    void Push(NotificationValue v);

    // Typed access with a fallback when the argument is missing or of another type.
    int64_t IntAt(size_t i, int64_t fallback = 0) const;
    double DoubleAt(size_t i, double fallback = 0) const;
    const void* PointerAt(size_t i) const;
    std::string StringAt(size_t i) const;

private:
    std::array<NotificationValue, kCapacity> _values{};
    size_t _count = 0;
};

class NotificationHub {
public:
    using ObserverId = uint64_t;
    using Handler = std::function<void(const NotificationArgs&)>;

    // The process-wide hub.
    static NotificationHub& Default();

    // `owner` groups observers so an object can remove all of its own at once (may be null).
    ObserverId AddObserver(std::string_view name, const void* owner, Handler handler);
    void RemoveObserver(ObserverId id);
    void RemoveObserver(const void* owner);
    void RemoveObserver(const void* owner, std::string_view name);

    // Calls every observer of `name` in the order they were added. Observers added during a post
    // are not called by it; observers removed during a post are not called after their removal.
    void Post(std::string_view name, const NotificationArgs& args = {});

    size_t ObserverCount(std::string_view name) const;
    void Clear();

private:
    struct Observer {
        ObserverId id;
        const void* owner;
        Handler handler;
        bool alive;
    };
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::vector<std::shared_ptr<Observer>>, StringHash, std::equal_to<>> _observers;
    ObserverId _nextId = 1;
    int _postDepth = 0;
    bool _needsCompaction = false;
    void Compact();
};

} // namespace Quorlin::Platform
