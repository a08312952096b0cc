#pragma once
// The upload document of the event log: {"data": [event, ...], "header": {...}}.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/LogEvent.h"

namespace Korvo::Game {

struct LogWrapperEvent {
    std::string logID;
    std::string label;
    std::string sessionId;
    bool isActive = true;
    std::string event;
    int64_t timestamp = 0;
    std::optional<std::string> refer;
    std::optional<nlohmann::ordered_json> extra;

    static LogWrapperEvent From(const LogEvent& e);
};

// "log_id", "label", "session_id", "is_active", "event", "timestamp", then "refer" and "extra"
// when present.
void to_json(nlohmann::ordered_json& j, const LogWrapperEvent& e);

struct LogWrapper {
    std::vector<LogWrapperEvent> data;
    nlohmann::ordered_json header = nlohmann::ordered_json::object();

    // The common request parameters as the header: every value a string except "ts", a number
    // (the text as a 64-bit integer, else the device clock).
    static nlohmann::ordered_json HeaderFromCommonParams();
    // The JSON text; text that is not UTF-8 is written as U+FFFD so one bad label cannot make
    // every later upload fail.
    std::string Serialize() const;
};

void to_json(nlohmann::ordered_json& j, const LogWrapper& w);

} // namespace Korvo::Game
