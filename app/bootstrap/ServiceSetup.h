#pragma once
// The one place where start-up gives the API client what it reads from the platform and the
// managers: the stored settings, UUIDs, random salts, the device ids, the server-corrected clock
// and the exception reporters. The game and the tests install the same hooks, so a test
// exercises the wiring the game runs with.
#include "services/ServiceHooks.h"

#include <optional>
#include <string>
#include <string_view>

namespace Quorlin::App {

class ServiceSetup {
public:
    // `setting` reads this run's values first, then the settings store; `newUuid` is Uuid,
    // `randomSalt` the shared Random; `udid`/`auid` are UDIDManager's, `serverTimestamp` is
    // TimeCorrectionManager's corrected clock (the headless backend's virtual wall clock plus the
    // measured offset); `handleException` is ExceptionHelper::Handle and `logNonFatalCrash`
    // CrashlyticsHelper::LogNonFatalCrash; `appsFlyerId` the attribution layer's id, `abFlags`
    // (AddRemoteFlags). Other hooks stay empty (their desktop answers apply).
    static Korvo::Utility::ServiceHooks PlatformHooks();
    // ServiceHooks::Install(PlatformHooks()), then Tracker's sinks: the event log (LogManager)
    // and the two SDK layers (AnalyticsSdk, AttributionSdk). The event log itself starts with
    // Tracker::SetupLogger in the splash flow.
    static void Install();

    // The remote flag table on every request: `abFlags` reads ABManager's table, in its order
    // (the defaults until the remote values are applied). PlatformHooks() calls it.
    static void AddRemoteFlags(Korvo::Utility::ServiceHooks& hooks);

    // A value for this run only, read before the settings store and never saved: the address of
    // the in-process server changes with every run, so it must not outlive it.
    static void SetRunSetting(const std::string& key, const std::string& value);
    static void ClearRunSetting(std::string_view key);
    static void ClearRunSettings();

    // What the `setting` hook answers: the run's value, else the stored string, else none.
    static std::optional<std::string> Setting(std::string_view key);
};

} // namespace Quorlin::App
