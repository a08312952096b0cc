#pragma once
// The game's face of the crash reporter (CrashReporter). Silent until reporting has been found
// available (`isAvailable`): errors handed in before that are dropped. Every call into the
// reporter is guarded, so a failing reporter never disturbs the caller.
#include <atomic>
#include <cstddef>
#include <exception>
#include <string>

namespace Korvo::Game {

class CrashlyticsHelper {
public:
    // Set once reporting is available; nothing clears it. On this platform the game's own
    // reporter is the service, so start-up sets it once the reporter is open.
    static std::atomic<bool> isAvailable;

    // Checks the services and, when reporting is available, sets the reporter's user id to the
    // device id (empty before the device has one). Errors are logged and otherwise ignored.
    static void Init();
    static void Log(const std::string& message);
    // A non-fatal report of `e`: its type, message, the stack where it was handled, the user
    // id and the last log lines.
    static void LogNonFatalCrash(const std::exception& e);
    // An absent error: the reporter cannot record it; dropped.
    static void LogNonFatalCrash(std::nullptr_t);

    // The readable type name of `e` ("std::runtime_error").
    static std::string TypeName(const std::exception& e);
};

} // namespace Korvo::Game
