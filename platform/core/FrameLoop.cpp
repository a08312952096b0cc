/*
 * Runs each phase's hook and then its callbacks, in phase order, on every RunFrame. Removal only
 * marks an entry while a frame is running, and the sweep that frees it waits until the outermost
 * frame ends. No lock guards this state, so calls must not overlap across threads.
 */
#include "platform/core/FrameLoop.h"

#include <algorithm>

namespace Quorlin::Platform {

FrameLoop& FrameLoop::Instance() {
    static FrameLoop loop;
    return loop;
}

FrameLoop::Handle FrameLoop::Add(FramePhase phase, Callback cb) {
    Handle h = _next++;
    _phases[static_cast<int>(phase)].push_back(std::make_unique<Entry>(Entry{h, std::move(cb)}));
    return h;
}

void FrameLoop::Remove(Handle handle) {
    for (auto& phase : _phases) {
        for (auto& e : phase) {
            // A callback may remove itself: its function object must outlive the call, so it is
            // only marked here. A marked entry whose turn has not come yet is skipped.
            if (e->handle == handle) e->removed = true;
        }
    }
    _swept = false;
    if (_running == 0) Sweep();
}

bool FrameLoop::Contains(Handle handle) const {
    for (const auto& phase : _phases) {
        for (const auto& e : phase) {
            if (e->handle == handle && !e->removed) return true;
        }
    }
    return false;
}

void FrameLoop::SetPhaseHook(FramePhase phase, Callback hook) {
    auto& slot = _hooks[static_cast<int>(phase)];
    if (hook) slot = std::make_shared<const Callback>(std::move(hook));
    else slot.reset();
}

bool FrameLoop::HasPhaseHook(FramePhase phase) const { return _hooks[static_cast<int>(phase)] != nullptr; }

void FrameLoop::RunFrame() {
    ++_running;
    struct Done {
        FrameLoop& loop;
        // Being a destructor, this also runs when a callback throws. With a nested RunFrame the
        // count goes from 2 to 1 and nothing is swept, as the outer loop still uses the entries.
        ~Done() {
            if (--loop._running == 0 && !loop._swept) loop.Sweep();
        }
    } done{*this};
    for (int i = 0; i < static_cast<int>(FramePhase::Count); ++i) {
        if (const std::shared_ptr<const Callback> hook = _hooks[i]) (*hook)();
        auto& phase = _phases[i];
        // Callbacks added while the phase runs wait for the next frame.
        const size_t count = phase.size();
        for (size_t k = 0; k < count && k < phase.size(); ++k) {
            // Points at the heap entry, which stays put when an Add from the callback makes the
            // vector reallocate.
            Entry* e = phase[k].get();
            if (!e->removed) e->cb();
        }
    }
}

void FrameLoop::Sweep() {
    for (auto& phase : _phases) std::erase_if(phase, [](const std::unique_ptr<Entry>& e) { return e->removed; });
    _swept = true;
}

void FrameLoop::Clear() {
    for (auto& phase : _phases) {
        for (auto& e : phase) e->removed = true;
    }
    _swept = false;
    if (_running == 0) Sweep();
}

} // namespace Quorlin::Platform
