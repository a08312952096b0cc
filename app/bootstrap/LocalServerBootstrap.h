#pragma once
// Starts the game's own server in-process when no API host is configured, so the first run
// needs nothing else: GameServer on 127.0.0.1 with a free port, the demo catalogue as content,
// its database in the data directory, and this run's API host pointed at it. Stopped (and the
// run's API host withdrawn) by Stop() or the destructor.
//
// Content directory, first match wins: the `contentDir` option (the command line's --content),
// the setting "quorlin.content_dir", the demo catalogue of the build tree. A directory chosen by
// the player must hold a catalogue; a missing demo catalogue (a build that does not make it)
// only leaves the catalogue empty, with a warning.
//
// Install the service hooks (ServiceSetup) first: the API host and the signature constant are
// read through them.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "server/HouseAdSettings.h"

namespace Quorlin::Server {
class GameServer;
}

namespace Quorlin::App {

struct LocalServerOptions {
    std::filesystem::path contentDir; // empty: the setting, else the demo catalogue
    std::filesystem::path dataDir;    // empty: AppPaths::DataDir()
    // One line per request; empty: the debug log.
    std::function<void(const std::string&)> requestLog;
    // The server's clock (ms since 1970); empty: the game's own wall clock, which headless runs
    // make virtual, so a run's requests and the time its server keeps agree.
    std::function<int64_t()> clockMs;
    // How the server's own ad network serves (fill and failure rates, seed, countdown); none:
    // the server's defaults.
    std::optional<Server::HouseAdSettings> houseAds;
};

class LocalServerBootstrap {
public:
    static constexpr const char* kContentDirKey = "quorlin.content_dir";
    static constexpr const char* kDatabaseFileName = "local-server.db";

    LocalServerBootstrap();
    ~LocalServerBootstrap();
    LocalServerBootstrap(const LocalServerBootstrap&) = delete;
    LocalServerBootstrap& operator=(const LocalServerBootstrap&) = delete;

    // Starts the server unless an API host is configured. True when it started one (then the
    // run's API host is its address); false when a host was configured. Throws
    // Quorlin::Server::GameServerError when the server cannot start (bad content directory,
    // database, no port); nothing is changed then.
    bool StartIfNeeded(const LocalServerOptions& options = {});
    // Idempotent.
    void Stop();

    bool IsRunning() const;
    // "http://127.0.0.1:PORT" while running, else empty.
    std::string BaseUrl() const;
    // The content directory in use (empty: none).
    const std::filesystem::path& ContentDir() const { return _contentDir; }
    // The running server, or null.
    Server::GameServer* GameServer() { return _server.get(); }

    // The demo catalogue of the build tree (it may not exist).
    static std::filesystem::path BuiltInCatalogueDir();

private:
    std::unique_ptr<Server::GameServer> _server;
    std::filesystem::path _contentDir;
};

} // namespace Quorlin::App
