#pragma once
// The one order in which a run of the game ends, whatever ended it (the window closed, Escape
// on the main list, --frames, --quit-at, SIGINT / SIGTERM, the end of a headless run, or an
// exception on the way out):
//
//   1. the scenes: every component gets OnApplicationQuit, then OnDestroy, while the play room
//      hub, its music player, the ads and the audio mixer they use are still alive;
//   2. the services' state of the run: transfers cancelled, the hub's room and music player
//      released, advertisements and scene-change bookkeeping dropped;
//   3. the platform: the backend (window, renderer, audio device) — its owner destroys it right
//      after, which GameLifetime below makes the declaration order.
//
// Nothing of the game is then left for static destructors, which run after main() returns in
// an order nobody chooses (the crash this replaces: the scene manager's static destructor
// destroying the play room after the music player it pauses was gone).
#include <functional>
#include <memory>
#include <utility>

namespace Quorlin::Play {

class GameShutdown {
public:
    // Steps 1 and 2. Safe to call more than once and with nothing running.
    static void EndScenesAndServices();
    // Run at step 2 before the work in flight is let finish: a service that keeps something
    // going for the whole run (the push client's long poll) ends it here. Kept for the process.
    static void AddServiceStop(std::function<void()> stop);
};

// Owns a backend for one run and ends the run in order when it goes out of scope (a return or
// an exception alike): scenes and services first, then the backend.
template <class Backend> class GameLifetime {
public:
    GameLifetime() = default;
    ~GameLifetime() { End(); }
    GameLifetime(const GameLifetime&) = delete;
    GameLifetime& operator=(const GameLifetime&) = delete;

    template <class... Args> Backend& Open(Args&&... args) {
        _backend = std::make_unique<Backend>(std::forward<Args>(args)...);
        return *_backend;
    }
    Backend* Get() const { return _backend.get(); }
    Backend& operator*() const { return *_backend; }
    Backend* operator->() const { return _backend.get(); }
    explicit operator bool() const { return _backend != nullptr; }

    // Ends the run now (idempotent).
    void End() {
        GameShutdown::EndScenesAndServices();
        _backend.reset();
    }

private:
    std::unique_ptr<Backend> _backend;
};

} // namespace Quorlin::Play
