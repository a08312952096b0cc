#pragma once
// The shared start-up check of the game's service family (remote configuration, push, crash
// reports), run once per process however often Init() is called; each service waits for it.
//
// The built-in check answers "available" when the services' local store (the stored settings'
// directory, where the remote configuration keeps its cache) exists or can be made and is
// writable. Tests and other platforms install a check of their own. Main thread only.
#include "platform/core/Task.h"

#include <functional>

namespace Korvo::Game {

class FirebaseHelper {
public:
    enum class DependencyStatus { Available, Unavailable };
    using DependencyCheck = std::function<Quorlin::Platform::Task<DependencyStatus>()>;

    // Starts the check unless it is running or done. Whatever the check answers or raises, it
    // ends with IsInitFinish() true; a raised error goes to the exception handler.
    static void Init();
    // Completes on the first frame in which the check has finished (tested once per frame; at
    // once when it already has).
    static Quorlin::Platform::Task<void> WaitInitFinish();

    static bool IsIniting();
    static bool IsInitFinish();
    static bool IsAvailable();

    // Replaces the check (empty: the built-in one). Takes effect at the next Init().
    static void SetDependencyCheck(DependencyCheck check);
    // The built-in check.
    static Quorlin::Platform::Task<DependencyStatus> CheckLocalStore();
    // Forgets the check and its answer; a check still running is disowned (tests).
    static void Reset();
};

} // namespace Korvo::Game
