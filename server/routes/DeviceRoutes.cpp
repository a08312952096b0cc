/*
 * Issues device ids, tells the server's time and saves push tokens, taking each timestamp from the
 * context's clock. UniqueDeviceId passes NewId to the database as the id generator, while
 * PushToken demands a device id before it reads the body.
 */
#include "server/routes/DeviceRoutes.h"

#include "platform/crypto/Bytes.h"
#include "server/body/BodyReader.h"
#include "server/body/RequestBody.h"
#include "server/routes/ServerContext.h"

#include <random>

namespace Quorlin::Server {

using Json = nlohmann::json;

namespace {
constexpr std::size_t kMaxPushTokenBytes = 4096;
} // namespace

std::string DeviceRoutes::NewId() {
    static thread_local std::random_device device;
    Platform::Bytes bytes(16);
    // Each 32-bit word fills four bytes, lowest first: 0x11223344 is stored as 44 33 22 11.
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const uint32_t word = device();
        for (std::size_t k = 0; k < 4; ++k)
            bytes[i + k] = static_cast<uint8_t>(word >> (8 * k));
    }
    return Platform::ToHex(bytes);
}

Json DeviceRoutes::UniqueDeviceId(const ApiRequest& api) {
    const std::string afuid = QueryString::Get(api.query, "afuid");
    if (afuid.size() > BodyReader::kMaxTextBytes) throw ApiFailure(ApiStatus::Malformed, "\"afuid\" is too long");
    const auto ids = _context.db->IssueDeviceIds(api.udid, afuid, NewId, _context.Now());
    const Json* shms = BodyReader::Member(_context.store.AppConfig(), "shms");
    // Only a boolean false turns this off: a missing member, or a 0 or "false" of another type,
    // gives true.
    const bool sh = shms == nullptr || !shms->is_boolean() || shms->get<bool>();
    return {{"unique_device_id", ids.uniqueDeviceId}, {"auid", ids.auid}, {"shms", sh}};
}

Json DeviceRoutes::TimeSync(const ApiRequest&) {
    return {{"timestamp", _context.Now()}};
}

Json DeviceRoutes::PushToken(const ApiRequest& api) {
    ApiRoute::RequireDevice(api);
    const Json body = RequestBody::Object(api.http, _context.config.maxBodyBytes);
    const std::string token = BodyReader::RequiredString(body, "token", kMaxPushTokenBytes);
    const bool enabled = BodyReader::Bool(body, "enabled", true);
    _context.db->SavePushToken(api.udid, token, enabled, _context.Now());
    return {{"token", token}, {"enabled", enabled}};
}

} // namespace Quorlin::Server
