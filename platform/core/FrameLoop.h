#pragma once
// The order of work inside one frame. A backend calls RunFrame() once per frame after it has
// advanced the clocks (Time::SetFrame); each phase runs its callbacks in registration order.
//
//   Timers   due interval-timer ticks are handed to the dispatcher (headless: virtual time)
//   Dispatch the main-thread dispatcher runs what was posted before this frame
//   Input    finger events of this frame are delivered
//   Update   components' per-frame calls (engine), tweens, animation
//   Late     work that must see the results of Update (scene activation, destroy queues)
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Quorlin::Platform {

enum class FramePhase { Timers = 0, Dispatch, Input, Update, Late, Count };

class FrameLoop {
public:
    using Callback = std::function<void()>;
    using Handle = uint64_t;

    static FrameLoop& Instance();

    Handle Add(FramePhase phase, Callback cb);
    void Remove(Handle handle);
    bool Contains(Handle handle) const;
    void RunFrame();
    // Removes the callbacks added with Add(); phase hooks stay.
    void Clear();

    // A phase hook is the platform's own work for a phase (the dispatcher's drain, the virtual
    // timer service). It runs first in its phase, before the callbacks, and survives Clear() so
    // a test that resets the loop does not silently switch the dispatcher off. One per phase;
    // setting an empty callback removes it.
    void SetPhaseHook(FramePhase phase, Callback hook);
    bool HasPhaseHook(FramePhase phase) const;

private:
    // Entries sit behind pointers so a callback keeps its place while others are added; a removed
    // entry is only marked while a frame runs and swept once it is over. So running a frame
    // copies no callback and allocates nothing.
    struct Entry {
        Handle handle;
        Callback cb;
        bool removed = false;
    };
    void Sweep();

    std::vector<std::unique_ptr<Entry>> _phases[static_cast<int>(FramePhase::Count)];
    // Shared so a hook that replaces itself keeps running to its end.
    std::shared_ptr<const Callback> _hooks[static_cast<int>(FramePhase::Count)];
    Handle _next = 1;
    int _running = 0;
    bool _swept = true;
};

} // namespace Quorlin::Platform
