/*
 * Reads requests from one socket, passes them to the server's handle hook and writes the answers.
 * Run repeats ServeOne, which gathers a head and then a body in _buffer through ReadMore and hands
 * over to Answer or Refuse; the bool they return tells Run whether to go on. Waiting is done in
 * WaitFor, which weighs the caller's deadline against a server stop. Bytes leave _buffer only when
 * a head or body is complete, so whatever follows stays for the next round.
 */
#include "server/http/HttpConnection.h"

#include "server/http/HttpServer.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace Quorlin::Server::Http {
namespace {

constexpr std::size_t kReadChunk = 16 * 1024;
constexpr int64_t kLingerMs = 100;

bool MethodHasBody(std::string_view method) {
    return method == "POST" || method == "PUT" || method == "PATCH";
}

} // namespace

HttpConnection::HttpConnection(HttpServer& server, int fd, std::string remoteAddr, int remotePort)
    : _server(server), _fd(fd), _remoteAddr(std::move(remoteAddr)), _remotePort(remotePort) {}

// The deadline is worked out anew on each turn, so a stop that begins during a write shortens it.
// With 8000 ms left to write and a stop deadline 1000 ms away, the wait ends after 1000 ms.
HttpConnection::Wait HttpConnection::WaitFor(short events, int64_t deadlineMs) {
    const bool reading = (events & POLLIN) != 0;
    while (true) {
        int64_t deadline = deadlineMs;
        if (_server.Stopping()) {
            if (reading) return Wait::Stopped;
            deadline = std::min(deadline, _server.StopDeadlineMs());
        }
        const int64_t now = MonotonicMs();
        if (now >= deadline) return Wait::Timeout;
        pollfd fds[2] = {{_fd.Get(), events, 0}, {_server.StopEvent(), POLLIN, 0}};
        // Writers stop watching the stop event once stopping (it stays readable); their deadline
        // already includes the grace.
        const nfds_t count = _server.Stopping() ? 1 : 2;
        // Capping one poll at 60 seconds keeps the timeout within int; longer waits simply take
        // more turns.
        const int rc = ::poll(fds, count, static_cast<int>(std::min<int64_t>(deadline - now, 60'000)));
        if (rc < 0) {
            if (errno == EINTR) continue;
            return Wait::Failed;
        }
        if (rc == 0) continue; // the loop re-checks the deadline
        if (count == 2 && (fds[1].revents & POLLIN) != 0 && reading) return Wait::Stopped;
        // Hang-ups and errors count as ready so that the caller's next recv or send finds out what
        // happened.
        if ((fds[0].revents & (events | POLLHUP | POLLERR)) != 0) return Wait::Ready;
    }
}

// Returns after one successful recv of at most 16 KiB, so callers loop until they have enough. The
// chunk may reach past the current request.
bool HttpConnection::ReadMore(int64_t deadlineMs, bool& timedOut) {
    timedOut = false;
    while (true) {
        const Wait w = WaitFor(POLLIN, deadlineMs);
        if (w == Wait::Timeout) timedOut = true;
        if (w != Wait::Ready) return false;
        char chunk[kReadChunk];
        const ssize_t n = ::recv(_fd.Get(), chunk, sizeof chunk, 0);
        if (n > 0) {
            _buffer.append(chunk, static_cast<std::size_t>(n));
            return true;
        }
        // The peer closed its side. `timedOut` stays false, so ServeOne ends without sending a
        // 408.
        if (n == 0) return false;
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
        return false;
    }
}

// Sends first and waits only when the socket takes no more. The timeout measures standstill, not
// total time: at 10000 ms, a client that accepts some bytes every 9 seconds is still served.
bool HttpConnection::WriteAll(const char* data, std::size_t size) {
    const int64_t timeout = _server.Limits().writeTimeoutMs;
    int64_t deadline = MonotonicMs() + timeout;
    while (size > 0) {
        const ssize_t n = ::send(_fd.Get(), data, size, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            deadline = MonotonicMs() + timeout; // progress: a fresh allowance
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (WaitFor(POLLOUT, deadline) != Wait::Ready) return false;
            continue;
        }
        return false;
    }
    return true;
}

// pread takes an explicit offset and leaves the descriptor's own file position alone. A length of
// 150000 goes out as chunks of 65536, 65536 and 18928 bytes when reads are full.
bool HttpConnection::WriteFile(const HttpResponse& response) {
    // pread + send rather than sendfile: send takes MSG_NOSIGNAL, so a client that hangs up
    // mid-download ends its own connection and never raises SIGPIPE in the server's process.
    char chunk[64 * 1024];
    uint64_t offset = response.fileOffset;
    uint64_t left = response.fileLength;
    while (left > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(left, sizeof chunk));
        const ssize_t n = ::pread(response.file->Get(), chunk, want, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        // The head has already promised a Content-Length, so a short body can only be signalled by
        // closing.
        if (n <= 0) return false; // the file shrank under us: end the answer (and the connection)
        if (!WriteAll(chunk, static_cast<std::size_t>(n))) return false;
        offset += static_cast<uint64_t>(n);
        left -= static_cast<uint64_t>(n);
    }
    return true;
}

void HttpConnection::LingerClose() {
    ::shutdown(_fd.Get(), SHUT_WR);
    const int64_t deadline = MonotonicMs() + kLingerMs;
    std::size_t drained = 0;
    // Two bounds end the draining, the time limit and the body cap, so a peer that keeps sending
    // cannot hold the thread.
    while (drained < _server.Limits().maxBodyBytes) {
        if (WaitFor(POLLIN, deadline) != Wait::Ready) break;
        char chunk[kReadChunk];
        const ssize_t n = ::recv(_fd.Get(), chunk, sizeof chunk, 0);
        if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR))) break;
        if (n > 0) drained += static_cast<std::size_t>(n);
    }
}

bool HttpConnection::Answer(const HttpRequest& request, HttpResponse& response, bool keepAlive, int64_t startMs) {
    // Any one of the three can end the connection: the caller, the handler through closeAfter, or
    // a stopping server.
    keepAlive = keepAlive && !response.closeAfter && !_server.Stopping();
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + StatusText(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) {
        // Both headers are written below from the real body length and the final keep-alive
        // decision; copying the handler's would risk duplicates that disagree.
        if (EqualsIgnoreCase(name, "Content-Length") || EqualsIgnoreCase(name, "Connection")) continue;
        head += name;
        head += ": ";
        head += value;
        head += "\r\n";
    }
    // These statuses have no body by definition. A headOnly answer differs: it still states its
    // Content-Length but sends no body.
    const bool bodyless = response.status == 304 || response.status == 204 || response.status < 200;
    if (!bodyless) head += "Content-Length: " + std::to_string(response.ContentLength()) + "\r\n";
    if (!keepAlive) head += "Connection: close\r\n";
    head += "\r\n";

    bool ok = true;
    const bool sendBody = !bodyless && !response.headOnly;
    if (sendBody && !response.file) {
        head += response.body; // one write for small answers
        ok = WriteAll(head.data(), head.size());
    } else {
        ok = WriteAll(head.data(), head.size());
        if (ok && sendBody && response.file) ok = WriteFile(response);
    }
    // Logging happens even when the write failed, and covers refusals as well, since Refuse
    // answers through here.
    if (const auto& log = _server.Hooks().log) {
        log(request, response, static_cast<double>(MonotonicMs() - startMs));
    }
    return ok && keepAlive;
}

// Ends the connection because unread bytes of the refused request may still arrive and would
// otherwise be taken for the start of the next one. Returning false lets ServeOne pass the result
// straight on to Run.
bool HttpConnection::Refuse(const HttpRequest& request, int status, const std::string& message, int64_t startMs) {
    HttpResponse response;
    response.status = status;
    response.closeAfter = true;
    if (const auto& refuse = _server.Hooks().refuse) {
        refuse(status, message, response);
    } else {
        response.SetContent(message, "text/plain");
    }
    Answer(request, response, false, startMs);
    LingerClose();
    return false;
}

// `served` is the number of requests already answered on this connection.
bool HttpConnection::ServeOne(std::size_t served) {
    const HttpLimits& limits = _server.Limits();
    // Waiting for the next request: bounded idle time, then the whole head within its deadline.
    bool timedOut = false;
    // Bytes left over from the previous read are a pipelined request, so the idle wait is skipped.
    if (_buffer.empty()) {
        const int64_t idleLimit = MonotonicMs() + limits.idleTimeoutMs;
        if (!ReadMore(idleLimit, timedOut)) return false; // idle, closed or stopping: just close
    }
    const int64_t startMs = MonotonicMs();
    const int64_t headDeadline = startMs + limits.headerTimeoutMs;
    // Stands in for the request in refusals and their log entries until a head has been parsed.
    HttpRequest partial;
    partial.remoteAddr = _remoteAddr;
    partial.remotePort = _remotePort;
    std::optional<std::size_t> end;
    while (true) {
        int tooLong = 0;
        end = RequestHeadParser::FindEnd(_buffer, limits, tooLong);
        if (end) break;
        if (tooLong != 0) {
            return Refuse(partial, tooLong, tooLong == 414 ? "request line too long" : "headers too large", startMs);
        }
        // One deadline covers the whole head, so sending it a byte at a time gains the client no
        // extra time.
        if (!ReadMore(headDeadline, timedOut)) {
            if (timedOut) return Refuse(partial, 408, "the request head took too long", startMs);
            return false;
        }
    }
    HeadParseResult parsed = RequestHeadParser::Parse(std::string_view(_buffer).substr(0, *end), limits);
    // Parse works on a view of _buffer, so the head may be removed only after it returns.
    _buffer.erase(0, *end);
    if (parsed.status != 0) {
        partial.method = parsed.head.request.method;
        partial.target = parsed.head.request.target;
        return Refuse(partial, parsed.status, parsed.error, startMs);
    }
    RequestHead& head = parsed.head;
    HttpRequest& request = head.request;
    request.remoteAddr = _remoteAddr;
    request.remotePort = _remotePort;

    // The body: only with a Content-Length we can check before reading anything.
    if (head.transferEncoding || (MethodHasBody(request.method) && !head.contentLength)) {
        // Without a length there is no telling where the body ends and the next request begins;
        // transfer codings are not decoded here.
        return Refuse(request, 411, "a body needs a Content-Length", startMs);
    }
    // A method outside MethodHasBody may omit the length and then has no body, but a body it does
    // announce is read.
    const uint64_t length = head.contentLength.value_or(0);
    if (length > limits.maxBodyBytes) {
        return Refuse(request, 413, "the body is over " + std::to_string(limits.maxBodyBytes) + " bytes", startMs);
    }
    if (length > 0) {
        // If body bytes are already here, the client did not wait for permission and the interim
        // answer is pointless.
        if (head.expectContinue && _buffer.empty()) {
            static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
            if (!WriteAll(kContinue, sizeof kContinue - 1)) return false;
        }
        const int64_t bodyDeadline = MonotonicMs() + limits.bodyTimeoutMs;
        while (_buffer.size() < length) {
            if (!ReadMore(bodyDeadline, timedOut)) {
                if (timedOut) return Refuse(request, 408, "the request body took too long", startMs);
                return false;
            }
        }
        // Only `length` bytes are taken; anything beyond them belongs to the next request.
        request.body = _buffer.substr(0, static_cast<std::size_t>(length));
        _buffer.erase(0, static_cast<std::size_t>(length));
    }

    HttpResponse response;
    response.headOnly = request.method == "HEAD";
    try {
        _server.Hooks().handle(request, response);
    } catch (const std::exception& e) {
        response = HttpResponse{};
        response.status = 500;
        if (const auto& refuse = _server.Hooks().refuse) refuse(500, "internal error", response);
    }
    // With a limit of 10000, the request that arrives with `served` at 9999 is the last and is
    // answered with "Connection: close".
    const bool keepAlive = head.keepAlive && served + 1 < limits.maxRequestsPerConnection;
    return Answer(request, response, keepAlive, startMs);
}

void HttpConnection::Run() {
    std::size_t served = 0;
    while (!_server.Stopping() && ServeOne(served))
        ++served;
    // Closes the socket as soon as serving ends rather than when the object is destroyed.
    _fd.Reset();
}

} // namespace Quorlin::Server::Http
