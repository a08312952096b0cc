#pragma once
// A value that tells its observers when it changes (the settings panel binds its toggles to the
// switches of SettingManager this way).
#include <functional>
#include <utility>
#include <vector>

namespace Korvo::Game {

template <typename T> class ObservableValue {
public:
    using Observer = std::function<void(const T&)>;

    ObservableValue() = default;
    explicit ObservableValue(T value) : _value(std::move(value)) {}

    const T& Value() const { return _value; }
    operator const T&() const { return _value; }

    // Observers are called in the order they were added, only when the value really changes.
    void Set(T value) {
        if (value == _value) return;
        _value = std::move(value);
        for (const auto& o : _observers)
            o(_value);
    }
    void Subscribe(Observer observer) { _observers.push_back(std::move(observer)); }

private:
    T _value{};
    std::vector<Observer> _observers;
};

} // namespace Korvo::Game
