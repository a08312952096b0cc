#include "platform/core/FrameLoop.h"

#include <algorithm>

namespace Quorlin::Platform {

FrameLoop& FrameLoop::Instance() {
    static FrameLoop loop;
    return loop;
}

FrameLoop::Handle FrameLoop::Add(FramePhase phase, Callback cb) {
    Handle h = _next++;
    _phases[static_cast<int>(phase)].push_back(Entry{h, std::move(cb)});
    return h;
}

void FrameLoop::Remove(Handle handle) {
    for (auto& phase : _phases) {
        std::erase_if(phase, [handle](const Entry& e) { return e.handle == handle; });
    }
}

bool FrameLoop::Contains(Handle handle) const {
    for (const auto& phase : _phases) {
        for (const auto& e : phase) {
            if (e.handle == handle) return true;
        }
    }
    return false;
}

void FrameLoop::SetPhaseHook(FramePhase phase, Callback hook) { _hooks[static_cast<int>(phase)] = std::move(hook); }

bool FrameLoop::HasPhaseHook(FramePhase phase) const { return static_cast<bool>(_hooks[static_cast<int>(phase)]); }

void FrameLoop::RunFrame() {
    for (int i = 0; i < static_cast<int>(FramePhase::Count); ++i) {
        if (_hooks[i]) {
            Callback hook = _hooks[i];
            hook();
        }
        auto& phase = _phases[i];
        // Copy the handles first: a callback may add or remove entries.
        std::vector<Handle> handles;
        handles.reserve(phase.size());
        for (const auto& e : phase) handles.push_back(e.handle);
        for (Handle h : handles) {
            auto it = std::find_if(phase.begin(), phase.end(), [h](const Entry& e) { return e.handle == h; });
            if (it != phase.end()) {
                Callback cb = it->cb;
                cb();
            }
        }
    }
}

void FrameLoop::Clear() {
    for (auto& phase : _phases) phase.clear();
}

} // namespace Quorlin::Platform
