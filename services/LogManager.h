#pragma once
// The front door of the game's own event log: the queue every Tracker event joins, and the
// calls of the app's life (set-up, background, quit). The work is LogReaper's.
//
// An event is written to the journal before OnEvent returns (after set-up; events of the
// launch before set-up wait in memory and are written by Init). Main thread only.
#include <chrono>
#include <cstddef>
#include <deque>

#include "services/LogConfig.h"
#include "services/LogEvent.h"

namespace Korvo::Game {

class LogManager {
public:
    // An "extra" whose JSON text is longer is replaced by its size, with a warning: one huge
    // event must not make every batch it is part of too large for the server.
    static constexpr std::size_t kMaxExtraBytes = 16 * 1024;
    // The bound of the last attempt as the app quits.
    static constexpr std::chrono::milliseconds kQuitFlushBound{2000};

    // Once per process; later calls do nothing.
    static void Init(const LogConfig& config);
    static bool IsInit();
    static void OnEvent(LogEvent event);
    // The app went to the background: upload now (unless a failure is waiting for the timer).
    static void OnAppPause();
    static void OnAppResume();
    // Stops the timer.
    static void Quit();
    // Uploads what is queued within `bound` (see LogReaper::FlushOnQuit), then Quit(). The app
    // calls this once as it shuts down, while the services and the API host are still up.
    static bool FlushOnQuit(std::chrono::milliseconds bound = kQuitFlushBound);

    static std::deque<LogEvent>& Queue();
};

} // namespace Korvo::Game
