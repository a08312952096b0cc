/*
 * Turns queued events into the JSON text that is uploaded. Each event is copied into its wire form
 * by From, the header is built from the common request parameters, and Serialize writes both
 * through the to_json overloads, which the JSON library finds by argument type. Ordered JSON keeps
 * the keys in the order they are assigned here.
 */
#include "services/LogWrapper.h"

#include <charconv>

#include "services/BaseUtilities.h"
#include "services/URLHelper.h"

namespace Korvo::Game {

LogWrapperEvent LogWrapperEvent::From(const LogEvent& e) {
    LogWrapperEvent w;
    w.logID = e.logID;
    w.label = e.label;
    w.sessionId = e.sessionId;
    w.isActive = e.isActive;
    w.event = e.event;
    w.timestamp = e.ts;
    w.refer = e.refer;
    w.extra = e.extra;
    return w;
}

void to_json(nlohmann::ordered_json& j, const LogWrapperEvent& e) {
    j = nlohmann::ordered_json::object();
    j["log_id"] = e.logID;
    j["label"] = e.label;
    j["session_id"] = e.sessionId;
    j["is_active"] = e.isActive;
    j["event"] = e.event;
    j["timestamp"] = e.timestamp;
    // An absent refer or extra leaves its key out rather than writing null.
    if (e.refer) j["refer"] = *e.refer;
    if (e.extra) j["extra"] = *e.extra;
}

void to_json(nlohmann::ordered_json& j, const LogWrapper& w) {
    j = nlohmann::ordered_json::object();
    j["data"] = nlohmann::ordered_json::array();
    for (const auto& e : w.data)
        j["data"].push_back(e);
    j["header"] = w.header;
}

nlohmann::ordered_json LogWrapper::HeaderFromCommonParams() {
    nlohmann::ordered_json header = nlohmann::ordered_json::object();
    for (const auto& [key, value] : Korvo::Utility::URLHelper::CommonParams()) {
        if (key != "ts") {
            header[key] = value;
            continue;
        }
        int64_t ts = 0;
        const char* end = value.data() + value.size();
        auto [ptr, ec] = std::from_chars(value.data(), end, ts);
        // The whole text must be a number: "1700" becomes 1700, while "17x" stops before the end
        // and takes the device clock.
        if (ec != std::errc() || ptr != end || value.empty()) ts = Korvo::Utility::BaseUtilities::GetTimeStamp();
        header[key] = ts;
    }
    return header;
}

std::string LogWrapper::Serialize() const {
    return nlohmann::ordered_json(*this).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace Korvo::Game
