#pragma once
// The device's identity, the server's time and the push token: GET /common/unique_device_id,
// GET /common/time/sync, POST /common/push/token.
#include "server/routes/ApiRoute.h"

#include <nlohmann/json.hpp>

namespace Quorlin::Server {

struct ServerContext;

class DeviceRoutes {
public:
    explicit DeviceRoutes(ServerContext& context) : _context(context) {}

    nlohmann::json UniqueDeviceId(const ApiRequest& api);
    nlohmann::json TimeSync(const ApiRequest& api);
    nlohmann::json PushToken(const ApiRequest& api);

    // 128 bits from the system's entropy source, as 32 lower-case hex digits.
    static std::string NewId();

private:
    ServerContext& _context;
};

} // namespace Quorlin::Server
