#include "services/Tracker.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"
#include "services/BaseUtilities.h"
#include "platform/core/Uuid.h"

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
    if (category.empty() || eventName.empty() || label.empty()) return;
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
    if (value || extra) {
        Extra map = Extra::object();
        if (extra && extra->is_object()) {
            for (auto it = extra->begin(); it != extra->end(); ++it) map[it.key()] = it.value();
        }
        if (value) map["value"] = *value;
        e.extra = std::move(map);
    }
    e.retryCount = 0;
    e.sessionId = UUID();
    if (State().eventLog) {
        State().eventLog(e);
    } else {
        Log::Debug("Tracker >> " + e.event + " " + e.label + (e.extra ? " " + e.extra->dump() : std::string()));
    }
}

void Tracker::ServerLog(LogEvent logEvent) {
    logEvent.logID = UUID();
    logEvent.sessionId = UUID();
    logEvent.retryCount = 0;
    if (State().eventLog) {
        State().eventLog(logEvent);
    } else {
        Log::Debug("Tracker >> " + logEvent.event + " " + logEvent.label);
    }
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
    if (store.GetInt(key, 0) == 1) return;
    store.SetInt(key, 1);
    SendAF(eventName, values);
}

void Tracker::SetEventLogSink(EventLogSink sink) { State().eventLog = std::move(sink); }
void Tracker::SetCounterSink(CounterSink sink) { State().counter = std::move(sink); }
void Tracker::SetAttributionSink(AttributionSink sink) { State().attribution = std::move(sink); }
void Tracker::ResetSinks() { State() = Sinks{}; }

} // namespace Korvo::Game
