#pragma once
// The catalogue as one device sees it and what a device does to it: GET /quorlin/stage/list,
// GET /quorlin/stage/info, POST /quorlin/stage/unlocking, POST /quorlin/result/report. The
// catalogue's achievements count verified results only; a report's answer counts the device's
// reports as they came (server/verify).
#include "server/routes/ApiRoute.h"

#include <nlohmann/json.hpp>

#include <string>

namespace Quorlin::Server {

struct ServerContext;

class StageRoutes {
public:
    explicit StageRoutes(ServerContext& context) : _context(context) {}

    std::string List(const ApiRequest& api);
    std::string Info(const ApiRequest& api);
    nlohmann::json Unlocking(const ApiRequest& api);
    nlohmann::json ResultReport(const ApiRequest& api);

private:
    ServerContext& _context;
};

} // namespace Quorlin::Server
