/*
 * Source and tokens share one state, while a registration holds it weakly and so does not keep it
 * alive. Register and Cancel use the flag and the callback list under the same mutex, so a
 * callback is either taken by Cancel or run by Register, not lost between them.
 */
#include "platform/core/Cancellation.h"

#include <algorithm>

namespace Quorlin::Platform {

CancellationRegistration::CancellationRegistration(CancellationRegistration&& other) noexcept
    : _state(std::move(other._state)), _id(other._id) {
    // Id 0 means nothing is registered, so the moved-from object's destructor does nothing.
    other._id = 0;
}

CancellationRegistration& CancellationRegistration::operator=(CancellationRegistration&& other) noexcept {
    if (this != &other) {
        Reset();
        _state = std::move(other._state);
        _id = other._id;
        other._id = 0;
    }
    return *this;
}

void CancellationRegistration::Reset() {
    if (_id == 0) return;
    if (auto state = _state.lock()) {
        std::lock_guard lock(state->mutex);
        // Finds nothing once Cancel has taken the list; Reset neither stops nor waits for those
        // callbacks.
        std::erase_if(state->callbacks, [this](const auto& entry) { return entry.first == _id; });
    }
    _state.reset();
    _id = 0;
}

CancellationRegistration CancellationToken::Register(std::function<void()> callback) const {
    if (!_state || !callback) return {};
    {
        std::lock_guard lock(_state->mutex);
        if (!_state->canceled.load(std::memory_order_acquire)) {
            uint64_t id = _state->nextId++;
            _state->callbacks.emplace_back(id, std::move(callback));
            return CancellationRegistration(_state, id);
        }
    }
    callback();
    return {};
}

void CancellationTokenSource::Cancel() {
    std::vector<std::pair<uint64_t, std::function<void()>>> callbacks;
    {
        std::lock_guard lock(_state->mutex);
        // The old value tells a repeated call to leave.
        if (_state->canceled.exchange(true, std::memory_order_acq_rel)) return;
        callbacks.swap(_state->callbacks);
    }
    for (auto& [id, cb] : callbacks) cb();
}

} // namespace Quorlin::Platform
