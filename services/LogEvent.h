#pragma once
// One record of the game's own event log, and its JSON form in the journal and the queue file.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace Korvo::Game {

struct LogEvent {
    std::string logID;
    int64_t ts = 0;
    bool isActive = true;
    std::string event;
    std::string label;
    std::optional<std::string> openURL;
    std::optional<std::string> refer;
    std::optional<nlohmann::ordered_json> extra; // an object, in the caller's key order
    int32_t retryCount = 0;
    std::string sessionId;

    LogEvent() = default;
    // `logID` = id, active, `ts` = the device clock now.
    explicit LogEvent(std::string id);
};

// "log_id", "ts", "is_active", "event", "label", "open_url" (null when absent), "refer" and
// "extra" (left out when absent), "retry_count", "session_id".
void to_json(nlohmann::ordered_json& j, const LogEvent& e);

// Reading stored records: a member of the wrong type keeps its default, and a record without a
// non-empty string "log_id" is no record at all (nothing could ever acknowledge it).
std::optional<LogEvent> LogEventFromJson(const nlohmann::ordered_json& j);

} // namespace Korvo::Game
