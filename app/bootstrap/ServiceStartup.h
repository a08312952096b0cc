#pragma once
// What start-up does with the game's server before the first scene, in the order the splash
// runs it: crash reporting (the fatal-signal handler and the reporter's file in the data
// directory, which also picks up the last run's fatal report), the device ids (awaited; start-up
// fails without them), the crash reporter's user id, the time sync (not awaited), the app
// configuration (awaited with a 1-second time-out on the first run, else in the background with
// 15 seconds), the upload of queued crash reports and the sending of result reports an earlier
// run could not deliver (both in the background; the result outbox opens with the crash
// reporter, so a play's result is kept even when the server is out of reach).
//
// RunAsync raises when the device ids cannot be had: the transport error of the third attempt,
// or DeviceIdUnavailable when the server answered without them. The splash shows its retry
// dialog for either and calls RunAsync again. After a success, later calls complete at once.
#include "platform/core/Task.h"

#include <filesystem>
#include <optional>

namespace Quorlin::App {

struct ServiceStartupOptions {
    // Where crash reports are kept; empty: the settings store's directory (the data directory).
    std::filesystem::path dataDir;
    // Empty: whether the device had no ids yet when start-up began.
    std::optional<bool> firstRun;
};

class ServiceStartup {
public:
    static Platform::Task<void> RunAsync(ServiceStartupOptions options);
    static Platform::Task<void> RunAsync();
    // Whether a run has succeeded in this process.
    static bool Done();
    // Forgets the success (tests).
    static void Reset();
    // Crash reporting alone (the first step of RunAsync): handler, reporter, availability.
    static void StartCrashReporting(const std::filesystem::path& dataDir);
};

} // namespace Quorlin::App
