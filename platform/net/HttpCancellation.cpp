/*
 * Sets a shared cancel flag and wakes the transfers registered with it.
 */
#include "platform/net/HttpCancellation.h"

#include "platform/net/HttpCancellationState.h"

namespace Quorlin::Platform {

HttpCancellation::HttpCancellation() : _state(std::make_shared<State>()) {}

void HttpCancellation::Cancel() const {
    std::lock_guard lock(_state->mutex);
    // Set before the wake-ups, so a woken transfer finds the flag already true.
    _state->cancelled.store(true);
    for (auto& wake : _state->waiters) {
        wake.second();
    }
}

bool HttpCancellation::IsCancelled() const {
    return _state->cancelled.load();
}

} // namespace Quorlin::Platform
