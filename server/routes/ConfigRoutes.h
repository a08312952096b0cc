#pragma once
// The configuration documents: GET /app_config and GET /app_config/advertise.
#include "server/routes/ApiRoute.h"

#include <nlohmann/json.hpp>

namespace Quorlin::Server {

struct ServerContext;

class ConfigRoutes {
public:
    explicit ConfigRoutes(ServerContext& context) : _context(context) {}

    nlohmann::json AppConfig(const ApiRequest& api);
    nlohmann::json Advertise(const ApiRequest& api);

private:
    ServerContext& _context;
};

} // namespace Quorlin::Server
