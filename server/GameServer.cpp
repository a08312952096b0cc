/*
 * Ties storage, routes, HTTP listener and result verifier into one server with a single start and
 * a single stop. Start fills the shared ServerContext step by step: the socket is bound before the
 * catalogue's URLs are made absolute, because the fallback address contains the bound port, and
 * requests are served last, when the context is complete. Each request then passes through Handle,
 * which routes it, turns a miss into an envelope and may compress the answer. Stop ends the push
 * queue, the listener and the verifier, in that order.
 */
#include "server/GameServer.h"

#include "platform/core/Log.h"
#include "platform/crypto/Bytes.h"
#include "platform/crypto/Gzip.h"
#include "server/ServerDatabase.h"
#include "server/http/HttpServer.h"
#include "server/http/LogText.h"
#include "server/routes/ApiRoute.h"
#include "server/routes/RouteTable.h"
#include "server/routes/ServerContext.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace Quorlin::Server {

// The HTTP hooks and the verifier's clock hold references into this object, so it must keep its
// address; GameServer owns it through a pointer. `context` is declared first so that it is
// destroyed last, after the routes and the listener.
struct GameServer::Impl {
    ServerContext context;
    std::unique_ptr<RouteTable> routes;
    std::unique_ptr<Http::HttpServer> http;
    bool started = false;
    bool stopped = false;
    int port = 0;
    std::unique_ptr<RequestDrill> drill;

    void Handle(const Http::HttpRequest& req, Http::HttpResponse& res) {
        // The drill exists only when `failFirst` is not empty; a request it picks never reaches
        // the routes.
        if (drill && drill->ShouldFail(req.Path())) {
            Refuse(503, "failing on purpose (--fail-first)", res);
            return;
        }
        const int miss = routes->Router().Dispatch(req, res);
        if (miss == 404) ApiRoute::Fail(res, ApiStatus::NotFound, "no such path");
        if (miss == 405) {
            // ApiStatus has no value for 405, so the envelope says Malformed. That status pairs
            // with HTTP 400, so 405 is set afterwards.
            ApiRoute::Fail(res, ApiStatus::Malformed, "method not allowed");
            res.status = 405;
        }
        CompressIfAsked(req, res);
    }

    // Larger JSON answers go out gzip when the client says it takes gzip.
    static void CompressIfAsked(const Http::HttpRequest& req, Http::HttpResponse& res) {
        constexpr std::size_t kWorthIt = 1024;
        // Files and bodies under 1024 bytes go out as they are. The type must match exactly, so
        // one with a charset added would not be compressed.
        if (res.file || res.body.size() < kWorthIt || res.Header("Content-Type") != "application/json") return;
        const std::string accepted = req.Header("Accept-Encoding");
        if (accepted.find("gzip") == std::string::npos) return;
        res.body = Platform::ToString(Platform::Gzip::Compress(Platform::AsBytes(res.body), 1));
        res.SetHeader("Content-Encoding", "gzip");
        res.SetHeader("Vary", "Accept-Encoding");
    }

    // Answers the front end makes itself get the envelope too, so every answer parses the same.
    // Before the listener starts: the sweep of what an earlier run left pending goes first.
    void StartVerifier() {
        ServerContext& c = context;
        VerificationSettings v;
        v.verifier = c.config.verifierPath.empty() ? ResultVerifier::BesideThisExecutable("quorlin-verify")
                                                   : c.config.verifierPath;
        // hardware_concurrency returns 0 when the count is unknown, hence the floor of one. With
        // no configured number, 16 cores give 4 workers, 2 cores give 2, and an unknown count
        // gives 1.
        const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
        v.workers = c.config.verifyWorkers > 0 ? c.config.verifyWorkers : std::min<std::size_t>(4, cores);
        v.queueCapacity = c.config.verifyQueueCapacity;
        v.limits.timeoutMs = c.config.verifyTimeoutMs;
        v.limits.memoryBytes = c.config.verifyMemoryBytes;
        std::error_code ec;
        v.workDir = std::filesystem::temp_directory_path(ec);
        // Takes the database, the store and the public address, so Start must have set all three
        // before calling this.
        c.verifier =
            std::make_unique<ResultVerifier>(std::move(v), *c.db, c.store, c.publicBase, [&c] { return c.Now(); });
        c.verifier->Start();
    }

    // The envelope carries the nearest ApiStatus while the HTTP status stays exact: 503 becomes
    // Busy, and 405, which has no match, becomes Malformed but still goes out as 405.
    static void Refuse(int status, const std::string& message, Http::HttpResponse& res) {
        ApiRoute::Fail(res, ApiEnvelope::StatusForHttp(status), message);
        res.status = status;
    }

    // A missing method or target is logged as `-`, which keeps the fields in place. After the
    // remote address a line reads `GET /a 200 512B 1.5ms`.
    void Log(const Http::HttpRequest& req, const Http::HttpResponse& res, double ms) {
        char timing[32];
        std::snprintf(timing, sizeof timing, " %.1fms", ms);
        // The query is left out: it carries the device's ids and its signature.
        const std::string method = req.method.empty() ? "-" : Http::LogText(req.method);
        const std::string path = req.target.empty() ? "-" : Http::LogText(req.Path());
        const std::string line = req.remoteAddr + " " + method + " " + path + " " + std::to_string(res.status) + " " +
                                 std::to_string(res.ContentLength()) + "B" + timing;
        if (context.config.requestLog) {
            context.config.requestLog(line);
        } else {
            Platform::Log::Tagged("quorlin-server", line);
        }
    }
};

GameServer::GameServer() : _impl(std::make_unique<Impl>()) {}

// Stop returns at once when there is no listener or it has already run, so destroying a server
// after an explicit Stop is fine.
GameServer::~GameServer() {
    Stop();
}

void GameServer::Start(GameServerConfig config) {
    Impl& s = *_impl;
    if (s.started) throw GameServerError("the server has already been started");
    // Set before anything can fail, so a failed start cannot be repeated on the same object.
    s.started = true;
    ServerContext& c = s.context;
    c.config = std::move(config);
    try {
        c.store = c.config.contentDir.empty() ? ContentStore() : ContentStore::Load(c.config.contentDir);
        // The database and the push queue share this one pool, so it is opened before both.
        c.storage = ConnectionPool::Open(c.config.databasePath, c.config.databaseConnections);
        c.db = std::make_unique<ServerDatabase>(c.storage);
        c.pushes = std::make_unique<PushQueue>(c.storage);
    } catch (const std::exception& e) {
        // Callers get one exception type, whether the content directory or the database was the
        // cause.
        throw GameServerError(e.what());
    }
    // One process on its own database remembers the accepted requests in memory; processes that
    // share a PostgreSQL database also remember them in it.
    std::shared_ptr<SharedReplays> shared;
    if (c.storage->Kind() == DbConnection::Backend::Postgres)
        shared = std::make_shared<SharedReplays>(c.storage, Korvo::Netwrok::RequestSignature::kFreshnessMs);
    c.auth = std::make_unique<RequestAuthenticator>(c.config.signatureConstant, c.config.replayCacheEntries,
                                                    std::move(shared));
    // The routes receive the context while its public address, catalogue and verifier are still
    // unset. That works because requests are handled only once the listener starts at the end.
    s.routes = std::make_unique<RouteTable>(c);
    if (!c.config.failFirst.empty()) s.drill = std::make_unique<RequestDrill>(c.config.failFirst);

    Http::HttpLimits limits = c.config.limits;
    // The separate `maxBodyBytes` setting overrides the one inside `limits`.
    limits.maxBodyBytes = c.config.maxBodyBytes;
    Http::HttpHooks hooks;
    hooks.handle = [&s](const Http::HttpRequest& req, Http::HttpResponse& res) { s.Handle(req, res); };
    hooks.refuse = &Impl::Refuse;
    hooks.log = [&s](const Http::HttpRequest& req, const Http::HttpResponse& res, double ms) { s.Log(req, res, ms); };
    s.http = std::make_unique<Http::HttpServer>(limits, std::move(hooks));
    try {
        // The returned port is stored at once because BaseUrl reads it below.
        s.port = s.http->Bind(c.config.host, c.config.port);
    } catch (const Http::HttpServerError& e) {
        throw GameServerError(e.what());
    }
    c.publicBase = c.config.publicUrl.empty() ? BaseUrl() : c.config.publicUrl;
    while (!c.publicBase.empty() && c.publicBase.back() == '/')
        c.publicBase.pop_back();
    c.store.PublishUnder(c.config.publicUrl.empty() ? BaseUrl() : c.config.publicUrl);
    // Comes after PublishUnder so that it is built from the absolute URLs.
    c.catalogue.Build(c.store);
    s.StartVerifier();
    // The socket is listening already, so connections made from here on are queued.
    s.http->Start();
}

void GameServer::Stop() {
    Impl& s = *_impl;
    // There is no listener when Start was never called or failed before creating one. When Bind
    // failed, the listener exists but the verifier does not, hence the check further down.
    if (!s.http || s.stopped) return;
    s.stopped = true;
    // Polls waiting for a push answer at once, so they do not hold the stop up.
    if (s.context.pushes) s.context.pushes->Shutdown();
    s.http->Stop();
    // After the listener: no report comes in while running verifiers are ended (they stay
    // pending for the next start).
    if (s.context.verifier) s.context.verifier->Stop();
}

bool GameServer::IsRunning() const {
    return _impl->http && !_impl->stopped && _impl->http->IsRunning();
}

// Stays 0 until Start has bound the socket.
int GameServer::Port() const {
    return _impl->port;
}

std::string GameServer::BaseUrl() const {
    const std::string& host = _impl->context.config.host;
    // A colon in the host marks an IPv6 address, which needs brackets so that its own colons are
    // not mistaken for the one before the port.
    const bool v6 = host.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(_impl->port);
}

// Available once Start has created the queue, and still after Stop, which shuts it down without
// releasing it.
PushQueue& GameServer::Pushes() {
    if (!_impl->context.pushes) throw GameServerError("the server has not been started");
    return *_impl->context.pushes;
}

// The verifier is created near the end of Start, so this also throws after a start that failed
// earlier.
void GameServer::WaitForVerifications() {
    if (!_impl->context.verifier) throw GameServerError("the server has not been started");
    _impl->context.verifier->WaitIdle();
}

// Usable as soon as the storage is open, even if a later step of Start threw.
ServerDatabase& GameServer::Database() {
    if (!_impl->context.db) throw GameServerError("the server has not been started");
    return *_impl->context.db;
}

} // namespace Quorlin::Server
