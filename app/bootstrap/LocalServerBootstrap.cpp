/*
 * Chooses a content directory, starts an in-process server on loopback and publishes its address
 * as this run's API host, so code that reads NetSettings finds it without knowing the server is
 * local. StartIfNeeded builds everything in locals and fills the members last; Stop undoes the
 * same steps. The service hooks must be installed before the start.
 */
#include "app/bootstrap/LocalServerBootstrap.h"

#include "app/bootstrap/ServiceSetup.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "server/GameServer.h"
#include "services/NetSettings.h"
#include "services/ServiceHooks.h"

namespace Quorlin::App {

namespace fs = std::filesystem;
using Korvo::Utility::NetSettings;

// Defined here, where GameServer is a complete type, because the header only forward-declares it
// and unique_ptr needs the full type to delete it.
LocalServerBootstrap::LocalServerBootstrap() = default;

LocalServerBootstrap::~LocalServerBootstrap() {
    Stop();
}

fs::path LocalServerBootstrap::BuiltInCatalogueDir() {
    return fs::path(QUORLIN_DEMO_CATALOGUE_DIR);
}

bool LocalServerBootstrap::StartIfNeeded(const LocalServerOptions& options) {
    if (_server) return true;
    // Must follow the _server test: after a start the API host is this server's own address, and a
    // second call would otherwise return false.
    if (!NetSettings::ApiHost().empty()) return false;

    fs::path content = options.contentDir;
    if (content.empty()) {
        const auto& hook = Korvo::Utility::ServiceHooks::Current().setting;
        if (hook) content = hook(kContentDirKey).value_or("");
    }
    if (content.empty()) {
        content = BuiltInCatalogueDir();
        std::error_code ec;
        if (!fs::is_regular_file(content / "catalogue.json", ec)) {
            Platform::Log::Warning("LocalServerBootstrap >> no demo catalogue at " + content.string() +
                                   " (build it with a release build); the catalogue is empty");
            content.clear();
        }
    }
    const fs::path dataDir = options.dataDir.empty() ? Platform::AppPaths::DataDir() : options.dataDir;

    Server::GameServerConfig config;
    config.host = "127.0.0.1";
    // Port 0 lets the system pick a free port, so BaseUrl() is read only after Start().
    config.port = 0;
    config.contentDir = content;
    config.databasePath = (dataDir / kDatabaseFileName).string();
    config.signatureConstant = NetSettings::SignatureConstant();
    config.requestLog = options.requestLog;
    if (options.houseAds) config.houseAds = *options.houseAds;
    // The game's own clock: requests are signed with its time, which headless runs make virtual.
    config.clockMs = options.clockMs ? options.clockMs : [] { return Platform::Time::WallClockMs(); };

    auto server = std::make_unique<Server::GameServer>();
    server->Start(std::move(config)); // throws GameServerError; nothing set yet
    ServiceSetup::SetRunSetting(NetSettings::kApiHostKey, server->BaseUrl());
    Platform::Log::Tagged("LocalServerBootstrap",
                          "game server on " + server->BaseUrl() +
                              (content.empty() ? " without content" : " serving " + content.string()));
    // Until here a throw from Start() destroys the local server and leaves the members and the run
    // setting untouched.
    _server = std::move(server);
    _contentDir = content;
    return true;
}

void LocalServerBootstrap::Stop() {
    if (!_server) return;
    _server->Stop();
    ServiceSetup::ClearRunSetting(NetSettings::kApiHostKey);
    _server.reset();
    _contentDir.clear();
}

bool LocalServerBootstrap::IsRunning() const {
    return _server && _server->IsRunning();
}

std::string LocalServerBootstrap::BaseUrl() const {
    return IsRunning() ? _server->BaseUrl() : std::string();
}

} // namespace Quorlin::App
