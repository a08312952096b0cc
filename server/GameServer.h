#pragma once
// quorlin-server as an object: the game's API host and content store on one HTTP listener.
// The executable wraps it; the game starts one in-process when no API host is configured; tests
// start one on 127.0.0.1 with a free port.
//
//   GameServer server;
//   server.Start({.contentDir = dir});   // port 0: the system picks a free one
//   ... http://127.0.0.1:<server.Port()> ...
//   server.Stop();                       // also done by the destructor
#include "server/DefaultAdConfig.h"
#include "server/HouseAdSettings.h"
#include "server/RequestDrill.h"
#include "server/http/HttpLimits.h"
#include "services/RequestSignature.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace Quorlin::Server {

class ServerDatabase;
class PushQueue;

struct GameServerConfig {
    std::string host = "127.0.0.1";
    int port = 0;                     // 0: a free port, see GameServer::Port()
    std::filesystem::path contentDir; // empty: no songs, built-in configurations, no files
    // A SQLite file, empty for a private in-memory database, or a PostgreSQL connection URI
    // (storage/DatabaseTarget), shared by any number of server processes.
    std::string databasePath;
    std::size_t databaseConnections = 8; // a PostgreSQL database's connections per process
    int64_t signatureConstant = Korvo::Netwrok::RequestSignature::kDefaultSignatureConstant;
    std::string publicUrl;                   // base of relative catalogue URLs; empty: http://host:port
    std::size_t maxBodyBytes = 1u << 20;     // any request body as sent
    std::size_t maxInflatedBytes = 8u << 20; // a gzip body once decompressed
    std::size_t maxConcurrentInflations = 4; // event uploads decoded at once (memory bound)
    std::size_t maxEventsPerUpload = 1000;
    std::size_t maxEventsPerDevicePerDay = 20000;
    std::size_t replayCacheEntries = 1u << 20; // accepted salts remembered (about 200 MB at most)
    // Sizes, counts and deadlines of the HTTP front end; its maxBodyBytes is maxBodyBytes above.
    Http::HttpLimits limits;
    AdUnitSettings adUnits;   // the built-in ad configuration's units
    HouseAdSettings houseAds; // the server's own ad network: fill and failure rates, caps
    // One line per request; empty: the debug log.
    std::function<void(const std::string&)> requestLog;
    // Unix time in ms; empty: the system clock. Tests fix it.
    std::function<int64_t()> clockMs;
    // Planned 503s for drills (`--fail-first PATH=N`); empty: none.
    std::vector<DrillRule> failFirst;
    // Verification of reported results by their replays (docs/replay.md).
    std::filesystem::path verifierPath;      // empty: quorlin-verify beside the running executable
    std::size_t verifyWorkers = 0;           // verifiers at once; 0: min(4, cores)
    std::size_t verifyQueueCapacity = 256;   // results waiting; more stay pending until a slot frees
    int64_t verifyTimeoutMs = 20000;         // one verifier's wall-clock deadline
    uint64_t verifyMemoryBytes = 2ull << 30; // one verifier's address space
};

// The server could not start: unreadable content directory, database, or address in use.
class GameServerError : public std::runtime_error {
public:
    explicit GameServerError(const std::string& what) : std::runtime_error(what) {}
};

class GameServer {
public:
    GameServer();
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Loads the content, opens the database, binds and starts serving on a thread of its own.
    // Returns once the listener accepts connections. Throws GameServerError; a server runs once.
    void Start(GameServerConfig config);
    // Stops accepting, finishes the requests in flight and joins the thread. Idempotent.
    void Stop();

    bool IsRunning() const;
    int Port() const;
    // "http://host:port" as bound (not the public URL).
    std::string BaseUrl() const;

    // The storage, for tools and tests; valid after Start until destruction.
    ServerDatabase& Database();
    // The pushes waiting for their devices (queue one from a test or tool); same lifetime.
    PushQueue& Pushes();
    // Until every pending result this server can verify now has its verdict (tests, tools).
    void WaitForVerifications();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace Quorlin::Server
