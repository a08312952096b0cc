/*
 * Answers a device's long poll for queued messages. Poll checks the numbers and the push token,
 * takes one of the device's places in _openPolls, then waits on the queue without holding _mutex,
 * so that other polls can start and finish meanwhile.
 */
#include "server/routes/PushRoutes.h"

#include "server/routes/ServerContext.h"
#include "server/storage/PushQueue.h"

#include <charconv>

namespace Quorlin::Server {

using Json = nlohmann::json;

namespace {

int64_t Number(const ApiRequest& api, const char* key, int64_t fallback, int64_t max) {
    const std::string text = QueryString::Get(api.query, key);
    if (text.empty()) return fallback;
    int64_t value = 0;
    // The whole text must be used up: "12x" stops early, "+5" does not parse and "-1" is negative.
    // A value above max is refused, not lowered, so a wait_ms of 25001 fails.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > max)
        throw ApiFailure(ApiStatus::Malformed,
                         std::string("\"") + key + "\" must be a whole number 0-" + std::to_string(max));
    return value;
}

} // namespace

Json PushRoutes::Poll(const ApiRequest& api) {
    ApiRoute::RequireDevice(api);
    const int64_t after = Number(api, "after", 0, INT64_MAX);
    const int64_t waitMs = Number(api, "wait_ms", 0, kMaxWaitMs);
    const auto token = _context.db->PushToken(api.udid);
    if (!token || !token->second) throw ApiFailure(ApiStatus::NotFound, "no enabled push token for this device");

    {
        std::lock_guard lock(_mutex);
        int& open = _openPolls[api.udid];
        if (open >= kMaxPollsPerDevice) throw ApiFailure(ApiStatus::TooMany, "too many open polls for this device");
        ++open;
    }
    // Gives the place back on return and when Wait throws. It is declared after the count is
    // raised, so a refused poll gives nothing back; erasing at zero keeps idle devices out of the
    // map.
    struct Release {
        PushRoutes& self;
        const std::string& udid;
        ~Release() {
            std::lock_guard lock(self._mutex);
            if (--self._openPolls[udid] <= 0) self._openPolls.erase(udid);
        }
    } release{*this, api.udid};

    Json messages = Json::array();
    // With nothing queued the device gets its own "after" back, so 7 stays 7; messages 8 and 9
    // make it 9.
    int64_t lastId = after;
    for (auto& p : _context.pushes->Wait(token->first, after, waitMs)) {
        lastId = std::max(lastId, p.id);
        Json m = std::move(p.message);
        m["id"] = p.id;
        messages.push_back(std::move(m));
    }
    return {{"messages", std::move(messages)}, {"last_id", lastId}};
}

} // namespace Quorlin::Server
