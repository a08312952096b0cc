/*
 * Builds analytics events and hands them to the installed sinks for the event log, the counter and
 * the attribution service. Send() joins category and name and feeds the first two through
 * ServerLog() and SendUmeng(), while SendAF() is a separate path to the third. The sinks sit in
 * one static block without a lock, so they belong to a single thread; the cached attribution id
 * has its own mutex. SetupLogger() prepares the SDK layers before it starts the log manager.
 */
#include "services/Tracker.h"

#include <algorithm>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Uuid.h"
#include "services/AnalyticsSdk.h"
#include "services/AttributionSdk.h"
#include "services/BaseUtilities.h"
#include "services/LogConfig.h"
#include "services/LogManager.h"
#include "services/ServiceHooks.h"
#include "services/URLHelper.h"

namespace Korvo::Game {
namespace {

using Quorlin::Platform::Log;

struct Sinks {
    Tracker::EventLogSink eventLog;
    Tracker::CounterSink counter;
    Tracker::AttributionSink attribution;
};

Sinks& State() {
    static Sinks sinks;
    return sinks;
}

} // namespace

std::string Tracker::UUID() {
    std::string id = Quorlin::Platform::Uuid::NewString();
    std::erase(id, '-');
    return id;
}

void Tracker::Send(const std::string& category, const std::string& eventName, const std::string& label,
                   const std::optional<nlohmann::json>& value, const std::optional<std::string>& refer,
                   const std::optional<Extra>& extra) {
    // Checked before anything goes out, so neither destination gets a partly named event.
    // ServerLog() and SendUmeng() make no such check when called directly.
    if (category.empty() || eventName.empty() || label.empty()) return;
    // "game" and "begin" become "game_begin", the name both destinations receive.
    const std::string name = category + "_" + eventName;
    ServerLog(name, label, value, refer, extra);
    SendUmeng(name, label);
}

void Tracker::ServerLog(const std::string& eventName, const std::string& label,
                        const std::optional<nlohmann::json>& value, const std::optional<std::string>& refer,
                        const std::optional<Extra>& extra) {
    LogEvent e;
    e.logID = UUID();
    e.isActive = true;
    e.ts = Korvo::Utility::BaseUtilities::GetTimeStamp();
    e.event = eventName;
    e.label = label;
    e.refer = refer;
    // With neither a value nor extras, e.extra stays unset, which differs from an empty object.
    if (value || extra) {
        Extra map = Extra::object();
        // Extras that are not an object, such as an array, contribute nothing; the event then
        // carries an empty object or just the value.
        if (extra && extra->is_object()) {
            for (auto it = extra->begin(); it != extra->end(); ++it) map[it.key()] = it.value();
        }
        // Written last, so the argument wins over a "value" key in the extras: {"a":1,"value":2}
        // with value 5 becomes {"a":1,"value":5}.
        if (value) map["value"] = *value;
        e.extra = std::move(map);
    }
    e.retryCount = 0;
    // A fresh id for each event; events of one launch do not share it.
    e.sessionId = UUID();
    // Every event shows in the debug log, whichever sink takes it: the log is how a maintainer
    // (and the tests that run the real program) follow the game.
    Log::Debug("Tracker >> " + e.event + " " + e.label + (e.extra ? " " + e.extra->dump() : std::string()));
    if (State().eventLog) State().eventLog(e);
}

void Tracker::ServerLog(LogEvent logEvent) {
    // A record made with the plain constructor has no time; the server would file it in 1970.
    if (logEvent.ts == 0) logEvent.ts = Korvo::Utility::BaseUtilities::GetTimeStamp();
    // The ids are replaced even when the caller filled them in, so a record sent twice counts as
    // two events. The parameter is a copy, and the caller's record stays as it was.
    logEvent.logID = UUID();
    logEvent.sessionId = UUID();
    logEvent.retryCount = 0;
    Log::Debug("Tracker >> " + logEvent.event + " " + logEvent.label);
    if (State().eventLog) State().eventLog(logEvent);
}

void Tracker::SendUmeng(const std::string& eventName, const std::string& label) {
    if (State().counter) State().counter(eventName, label);
}

void Tracker::SendAF(const std::string& eventName, const AFValues& values) {
    if (State().attribution) {
        State().attribution(eventName, values);
    } else {
        Log::Debug("Tracker >> AF " + eventName);
    }
}

void Tracker::SendAFOnce(const std::string& eventName, const AFValues& values) {
    if (eventName.empty()) return;
    auto& store = Quorlin::Platform::SettingsStore::Instance();
    const std::string key = "af_" + eventName;
    // The flag is set whether or not an attribution sink is installed, so install the sink first:
    // without one the event only reaches the debug log and later calls return here.
    if (store.GetInt(key, 0) != 0) return;
    store.SetInt(key, 1);
    // Saved before the event goes out: a kill after it must not send it again next launch.
    if (!store.Save()) Log::Warning("Tracker >> the flag " + key + " could not be saved");
    SendAF(eventName, values);
}

void Tracker::SendFirebaseAnalytics(const std::function<std::string()>& producer) { (void)producer; }

void Tracker::SetupLogger() {
    InitUmeng();
    InitAF();
    LogManager::Init(LogConfig(Korvo::Utility::URLHelper::Host(), 4, 100, 180));
}

void Tracker::InitUmeng() {
    AnalyticsSdk::Options options;
    // Without the hook the app key keeps its default; with a hook but no stored value it becomes
    // empty.
    if (const auto& setting = Korvo::Utility::ServiceHooks::Current().setting) {
        options.appKey = setting(kAnalyticsAppKeySetting).value_or("");
    }
    options.channel = "Google Play";
#ifdef NDEBUG
    options.debugLog = false;
    options.encryptLog = true;
#else
    options.debugLog = true;
    options.encryptLog = false;
#endif
    AnalyticsSdk::Start(std::move(options));
}

void Tracker::InitAF() {
    const auto& udid = Korvo::Utility::ServiceHooks::Current().udid;
    const std::string id = udid ? udid() : std::string();
    // On a device without an id yet nothing is passed on; SetAFCustomerUserId() can supply it
    // later.
    if (!id.empty()) SetAFCustomerUserId(id);
}

void Tracker::SetAFCustomerUserId(const std::string& id) { AttributionSdk::SetCustomerUserId(id); }

std::string Tracker::AppsFlyerId() {
    static std::mutex mutex;
    static std::string cached;
    // Held during the SDK call as well, so threads asking at the same time wait for one answer. An
    // empty answer is not kept, and the next call asks again.
    std::lock_guard lock(mutex);
    if (cached.empty()) cached = AttributionSdk::DeviceId();
    return cached;
}

void Tracker::SetEventLogSink(EventLogSink sink) { State().eventLog = std::move(sink); }
void Tracker::SetCounterSink(CounterSink sink) { State().counter = std::move(sink); }
void Tracker::SetAttributionSink(AttributionSink sink) { State().attribution = std::move(sink); }
void Tracker::ResetSinks() { State() = Sinks{}; }

} // namespace Korvo::Game
