#pragma once
// The server's HTTP/1.1 front end: one listening socket with a deep backlog, an accept loop, and
// a thread per open connection that reads each request under the deadlines and sizes of
// HttpLimits before the handler sees it. A slow client therefore only ever holds its own
// connection; the number of connections (in all and per client address) is capped, and Stop()
// wakes every connection at once, so stopping never waits on a client.
#include "server/http/HttpLimits.h"
#include "server/http/HttpMessage.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace Quorlin::Server::Http {

class HttpServerError : public std::runtime_error {
public:
    explicit HttpServerError(const std::string& what) : std::runtime_error(what) {}
};

struct HttpHooks {
    // Answers one complete request. Exceptions become a 500.
    std::function<void(const HttpRequest&, HttpResponse&)> handle;
    // Fills in the body of an answer the front end makes itself (400, 408, 413, 431, 503, ...).
    std::function<void(int status, const std::string& message, HttpResponse&)> refuse;
    // Called once per answer (also for refusals: then the request holds what was read of it).
    std::function<void(const HttpRequest&, const HttpResponse&, double elapsedMs)> log;
};

class HttpServer {
public:
    HttpServer(HttpLimits limits, HttpHooks hooks);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and listens; port 0 picks a free one. Returns the bound port. Throws HttpServerError.
    int Bind(const std::string& host, int port);
    // Starts the accept loop on a thread of its own.
    void Start();
    // Stops accepting, wakes every connection (answers in flight get HttpLimits::stopGraceMs to
    // finish) and returns once all connection threads are done. Idempotent.
    void Stop();
    bool IsRunning() const { return _running; }

    // Open connections right now (for tests and the benchmark's report).
    std::size_t OpenConnections() const;

    // Internal: what HttpConnection needs from its server.
    const HttpLimits& Limits() const { return _limits; }
    const HttpHooks& Hooks() const { return _hooks; }
    int StopEvent() const { return _stopEvent; }
    bool Stopping() const { return _stopping; }
    int64_t StopDeadlineMs() const { return _stopDeadlineMs; }

private:
    void AcceptLoop();
    void Serve(int fd, std::string addr, int port);
    void Release(const std::string& addr);
    void RefuseNow(int fd, int status, const std::string& message);

    HttpLimits _limits;
    HttpHooks _hooks;
    int _listen = -1;
    int _stopEvent = -1;
    std::thread _acceptor;
    std::atomic<bool> _running{false};
    std::atomic<bool> _stopping{false};
    std::atomic<int64_t> _stopDeadlineMs{0};
    bool _stopped = false;

    mutable std::mutex _mutex;
    std::condition_variable _allDone;
    std::size_t _open = 0;
    std::map<std::string, std::size_t> _openByAddress;
};

// Milliseconds of a monotonic clock.
int64_t MonotonicMs();

} // namespace Quorlin::Server::Http
