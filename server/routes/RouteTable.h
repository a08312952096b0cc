#pragma once
// Every route the server answers, registered in one place (RouteTable.cpp): a new endpoint is a
// handler class of its own plus one line here.
#include "server/http/Router.h"

#include <memory>

namespace Quorlin::Server {

struct ServerContext;
class StageRoutes;
class DeviceRoutes;
class ConfigRoutes;
class EventRoutes;
class FileRoute;

class RouteTable {
public:
    explicit RouteTable(ServerContext& context);
    ~RouteTable();
    RouteTable(const RouteTable&) = delete;
    RouteTable& operator=(const RouteTable&) = delete;

    const Http::Router& Router() const { return _router; }

private:
    Http::Router _router;
    std::unique_ptr<StageRoutes> _stages;
    std::unique_ptr<DeviceRoutes> _devices;
    std::unique_ptr<ConfigRoutes> _configs;
    std::unique_ptr<EventRoutes> _events;
    std::unique_ptr<FileRoute> _files;
};

} // namespace Quorlin::Server
