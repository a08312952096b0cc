/*
 * Turns an event into JSON and back. Writing uses a fixed key order, while reading is lenient: the
 * two member helpers return nothing for an absent or mistyped value, and LogEventFromJson then
 * falls back to a default, except for the id, without which the record is refused.
 */
#include "services/LogEvent.h"

#include <algorithm>
#include <limits>

#include "services/BaseUtilities.h"

namespace Korvo::Game {

LogEvent::LogEvent(std::string id) : logID(std::move(id)), ts(Korvo::Utility::BaseUtilities::GetTimeStamp()) {}

void to_json(nlohmann::ordered_json& j, const LogEvent& e) {
    j = nlohmann::ordered_json::object();
    j["log_id"] = e.logID;
    j["ts"] = e.ts;
    j["is_active"] = e.isActive;
    j["event"] = e.event;
    j["label"] = e.label;
    // Written as an explicit null when absent; reading finds a non-string there and yields an
    // empty optional again, so the round trip holds.
    j["open_url"] = e.openURL ? nlohmann::ordered_json(*e.openURL) : nlohmann::ordered_json(nullptr);
    if (e.refer) j["refer"] = *e.refer;
    if (e.extra) j["extra"] = *e.extra;
    j["retry_count"] = e.retryCount;
    j["session_id"] = e.sessionId;
}

namespace {

std::optional<std::string> StringMember(const nlohmann::ordered_json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<int64_t> IntMember(const nlohmann::ordered_json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end()) return std::nullopt;
    // Unsigned is tested first because is_number_integer is also true for unsigned values, and one
    // above the int64 maximum would turn negative in the conversion.
    if (it->is_number_unsigned()) {
        const auto u = it->get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (it->is_number_integer()) return it->get<int64_t>();
    return std::nullopt;
}

} // namespace

std::optional<LogEvent> LogEventFromJson(const nlohmann::ordered_json& j) {
    if (!j.is_object()) return std::nullopt;
    LogEvent e;
    auto id = StringMember(j, "log_id");
    if (!id || id->empty()) return std::nullopt;
    e.logID = std::move(*id);
    e.ts = IntMember(j, "ts").value_or(0);
    if (auto it = j.find("is_active"); it != j.end() && it->is_boolean()) e.isActive = it->get<bool>();
    e.event = StringMember(j, "event").value_or("");
    e.label = StringMember(j, "label").value_or("");
    e.openURL = StringMember(j, "open_url");
    e.refer = StringMember(j, "refer");
    if (auto it = j.find("extra"); it != j.end() && it->is_object()) e.extra = *it;
    const int64_t retry = IntMember(j, "retry_count").value_or(0);
    // Clamped before narrowing: -3 becomes 0 and 5000000000 becomes 2147483647.
    e.retryCount = static_cast<int32_t>(std::clamp<int64_t>(retry, 0, std::numeric_limits<int32_t>::max()));
    e.sessionId = StringMember(j, "session_id").value_or("");
    return e;
}

} // namespace Korvo::Game
