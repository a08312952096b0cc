#pragma once
// What every route works with: the configuration, the published content, the storage, the
// request authenticator and the catalogue as served. Owned by GameServer, shared by reference.
#include "server/ContentStore.h"
#include "server/GameServer.h"
#include "server/ServerDatabase.h"
#include "server/auth/RequestAuthenticator.h"
#include "server/routes/CatalogueText.h"
#include "server/storage/ConnectionPool.h"
#include "server/storage/PushQueue.h"
#include "server/verify/ResultVerifier.h"

#include <chrono>
#include <memory>

namespace Quorlin::Server {

struct ServerContext {
    GameServerConfig config;
    ContentStore store;
    std::shared_ptr<ConnectionPool> storage; // the database every store below shares
    std::unique_ptr<ServerDatabase> db;
    std::unique_ptr<RequestAuthenticator> auth;
    CatalogueText catalogue;
    std::unique_ptr<PushQueue> pushes; // the pushes waiting for their devices
    std::unique_ptr<ResultVerifier> verifier; // reported results verified by their replays
    // The address relative content URLs are published under (no trailing slash); set once the
    // listener is bound, before the first request.
    std::string publicBase;

    int64_t Now() const {
        if (config.clockMs) return config.clockMs();
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
};

} // namespace Quorlin::Server
