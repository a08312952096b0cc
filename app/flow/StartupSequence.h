#pragma once
// The splash's start-up sequence, in its fixed order: localized texts, the event logger, the
// first launch time (and the day-one event), the device id (awaited when not known), the
// attribution user id, the server time sync (not awaited), the app configuration (awaited on the
// first run, where a failed fetch fails the start-up), the ads, and the main list load with its
// activation held back. Any step that raises ends the sequence; the splash then shows its retry
// panel and runs the whole sequence again.
//
// Every step is safe to run again: the texts are loaded and the logger is set up once per
// process, the ads start once, and a main list load still in flight is reused.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/core/Task.h"
#include "platform/engine/SceneManager.h"

namespace Quorlin::App {

// The first run's app configuration could not be fetched.
struct AppConfigUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class StartupSequence {
public:
    // Names of the steps as the observer hears them.
    static constexpr const char* kTexts = "texts";
    static constexpr const char* kLogger = "logger";
    static constexpr const char* kLaunchTime = "launch_time";
    static constexpr const char* kDeviceId = "device_id";
    static constexpr const char* kAttributionId = "attribution_id";
    static constexpr const char* kTimeSync = "time_sync";
    static constexpr const char* kAppConfig = "app_config";
    static constexpr const char* kAds = "ads";
    static constexpr const char* kMainList = "main_list";

    // Runs the sequence; returns the main list's load (activation held back). Raises what a
    // step raised.
    static Platform::Task<std::shared_ptr<Platform::AsyncOperation>> TryShowMainListAsync();

    // The texts once per process (GameFlow::Prepare and the first step share it).
    static void LoadTextsOnce();
    // The event logger once per process.
    static void SetupLoggerOnce();

    // Told the name of each step as it begins (the script runner prints them); empty: nobody.
    using StepObserver = std::function<void(const std::string& step)>;
    static void SetStepObserver(StepObserver observer);

    // Forgets what ran once (a new run in the same process).
    static void Reset();
};

} // namespace Quorlin::App
