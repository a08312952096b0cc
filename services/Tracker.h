#pragma once
// The single entry point for analytics. One call fans an event out to the game's own event log,
// to a second analytics service that counts (event, label) pairs and, for a handful of named
// conversions, to the attribution service.
//
// The sinks are installed by whoever owns them (start-up wires the event log and the two SDK
// layers); until one is installed its events go to the debug log, so nothing a caller does
// depends on a sink existing. Main thread only, except AppsFlyerId (request parameters are
// built on workers too).
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "services/LogEvent.h"

namespace Korvo::Game {

class Tracker {
public:
    struct AFEvent {
        static constexpr const char* finishTutorial = "finish_tutorial";
        static constexpr const char* game15Second = "game_15_second";
        static constexpr const char* gameFinishOneRound = "game_finish_1_round";
        static constexpr const char* manualADImpression = "manual_ad_impression";
        static constexpr const char* passiveADImpression = "passive_ad_impression";
        static constexpr const char* openNotificationPermission = "open_notification_permission";
        static constexpr const char* dayOneRetention = "day_one_retention";
        static constexpr const char* gameBegin = "game_begin_1_round_repeat";
        static constexpr const char* purchase = "af_purchase";
    };

    using Extra = nlohmann::ordered_json;
    using AFValues = std::map<std::string, std::string>;

    // Own log and second analytics service. Dropped when category, event name or label is empty.
    static void Send(const std::string& category, const std::string& eventName, const std::string& label,
                     const std::optional<nlohmann::json>& value = std::nullopt,
                     const std::optional<std::string>& refer = std::nullopt,
                     const std::optional<Extra>& extra = std::nullopt);
    // Own event log only; the name is used unchanged.
    static void ServerLog(const std::string& eventName, const std::string& label,
                          const std::optional<nlohmann::json>& value = std::nullopt,
                          const std::optional<std::string>& refer = std::nullopt,
                          const std::optional<Extra>& extra = std::nullopt);
    // Own event log only, for a record the caller filled itself (ids and retry count are reset;
    // a record without a time gets the device clock).
    static void ServerLog(LogEvent logEvent);
    static void SendUmeng(const std::string& eventName, const std::string& label);
    static void SendAF(const std::string& eventName, const AFValues& values = {});
    // SendAF at most once per installation: the stored flag "af_" + event name, saved before
    // the event goes out, so a kill cannot send it twice.
    static void SendAFOnce(const std::string& eventName, const AFValues& values = {});
    // A disabled sink: does nothing and never runs the producer.
    static void SendFirebaseAnalytics(const std::function<std::string()>& producer);

    // Launch set-up, once, from the splash flow: InitUmeng(), InitAF(), then the event log
    // (LogManager::Init with the API host, 4 retries, 100 events per report, 180 s).
    static void SetupLogger();
    // The second analytics service with its app key (setting kAnalyticsAppKeySetting) and the
    // channel "Google Play"; its debug log in debug builds, its log encryption in release builds.
    static void InitUmeng();
    // Gives the attribution service the device id when it is known.
    static void InitAF();
    static void SetAFCustomerUserId(const std::string& id);
    // The attribution service's id of this device, asked until it is non-empty, then cached.
    static std::string AppsFlyerId();
    static constexpr const char* kAnalyticsAppKeySetting = "quorlin.analytics_app_key";

    // A new random id: 32 lower-case hex digits without hyphens.
    static std::string UUID();

    // Sinks. Each defaults to a debug-log line.
    using EventLogSink = std::function<void(const LogEvent&)>;
    using CounterSink = std::function<void(const std::string& event, const std::string& label)>;
    using AttributionSink = std::function<void(const std::string& event, const AFValues& values)>;
    static void SetEventLogSink(EventLogSink sink);
    static void SetCounterSink(CounterSink sink);
    static void SetAttributionSink(AttributionSink sink);
    // Back to the debug-log sinks (tests).
    static void ResetSinks();
};

} // namespace Korvo::Game
