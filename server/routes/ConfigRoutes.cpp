/*
 * Answers both configuration requests from the store; when it holds no ad configuration, Advertise
 * builds the default document from the configured ad units.
 */
#include "server/routes/ConfigRoutes.h"

#include "server/DefaultAdConfig.h"
#include "server/routes/ServerContext.h"

namespace Quorlin::Server {

nlohmann::json ConfigRoutes::AppConfig(const ApiRequest&) {
    return _context.store.AppConfig();
}

nlohmann::json ConfigRoutes::Advertise(const ApiRequest&) {
    if (_context.store.AdConfig()) return *_context.store.AdConfig();
    return DefaultAdConfig::Document(_context.config.adUnits);
}

} // namespace Quorlin::Server
