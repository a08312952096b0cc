/*
 * Accepts connections on one listening socket and runs each admitted one as an HttpConnection on a
 * detached thread. Bind has to come before Start, which throws without a listening socket.
 * AcceptLoop counts a connection under _mutex before its thread exists and Release takes it off at
 * the end, so _open stands in for the join that detached threads cannot have. Stop builds on that:
 * it wakes the accept loop through the eventfd, joins it, and waits until _open is zero.
 */
#include "server/http/HttpServer.h"

#include "server/http/HttpConnection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace Quorlin::Server::Http {

int64_t MonotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

namespace {

void PeerOf(const sockaddr_storage& addr, std::string& host, int& port) {
    char text[INET6_ADDRSTRLEN] = "";
    if (addr.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
        ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        port = ntohs(in->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&addr);
        ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        port = ntohs(in6->sin6_port);
    }
    host = text;
}

} // namespace

HttpServer::HttpServer(HttpLimits limits, HttpHooks hooks) : _limits(limits), _hooks(std::move(hooks)) {
    _stopEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (_stopEvent < 0) throw HttpServerError(std::string("eventfd: ") + std::strerror(errno));
}

HttpServer::~HttpServer() {
    // Has to come first: it waits for the threads that still use these descriptors, and it sets
    // _listen to -1 so that the line below does not close it twice.
    Stop();
    if (_listen >= 0) ::close(_listen);
    if (_stopEvent >= 0) ::close(_stopEvent);
}

int HttpServer::Bind(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
        throw HttpServerError("cannot resolve " + host);
    }
    std::string error = "no address";
    for (addrinfo* ai = found; ai != nullptr; ai = ai->ai_next) {
        // Non-blocking matters to AcceptLoop, which calls accept4 until it fails; on a blocking
        // socket that last call would hang and the stop event would go unseen.
        const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
        if (fd < 0) continue;
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(fd, ai->ai_addr, ai->ai_addrlen) == 0 && ::listen(fd, _limits.listenBacklog) == 0) {
            _listen = fd;
            break;
        }
        // Read before close, which may change errno. Each failed address overwrites the text, so
        // the exception names the last bind or listen failure.
        error = std::strerror(errno);
        ::close(fd);
    }
    ::freeaddrinfo(found);
    if (_listen < 0) throw HttpServerError("cannot listen on " + host + ":" + service + ": " + error);
    sockaddr_storage bound{};
    socklen_t size = sizeof bound;
    ::getsockname(_listen, reinterpret_cast<sockaddr*>(&bound), &size);
    std::string ignored;
    int boundPort = 0;
    PeerOf(bound, ignored, boundPort);
    return boundPort;
}

void HttpServer::Start() {
    if (_listen < 0) throw HttpServerError("not bound");
    // Set before the thread exists, because AcceptLoop clears it on leaving and a later store here
    // could undo that.
    _running = true;
    _acceptor = std::thread([this] { AcceptLoop(); });
}

void HttpServer::RefuseNow(int fd, int status, const std::string& message) {
    // Best effort on a fresh socket: the answer fits its send buffer, no waiting.
    HttpResponse response;
    response.status = status;
    if (_hooks.refuse) _hooks.refuse(status, message, response);
    std::string text = "HTTP/1.1 " + std::to_string(status) + " " + StatusText(status) + "\r\n";
    for (const auto& [name, value] : response.headers)
        text += name + ": " + value + "\r\n";
    text += "Content-Length: " + std::to_string(response.body.size()) + "\r\nConnection: close\r\n\r\n";
    text += response.body;
    (void)!::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

void HttpServer::AcceptLoop() {
    while (!_stopping) {
        pollfd fds[2] = {{_listen, POLLIN, 0}, {_stopEvent, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if ((fds[1].revents & POLLIN) != 0) break;
        while (true) {
            sockaddr_storage peer{};
            socklen_t size = sizeof peer;
            const int fd = ::accept4(_listen, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                // EMFILE and the like: the backlog keeps the client until a slot frees up.
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    ::poll(nullptr, 0, 10);
                }
                // An empty backlog (EAGAIN) also ends the drain here. After a shortage the
                // listener is still readable, so without the 10 ms pause above poll would return
                // at once and the loop would spin.
                break;
            }
            std::string addr;
            int port = 0;
            PeerOf(peer, addr, port);
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            bool admitted = false;
            bool tooManyFromHere = false;
            {
                std::lock_guard lock(_mutex);
                std::size_t& mine = _openByAddress[addr];
                if (_open >= _limits.maxConnections) {
                } else if (mine >= _limits.maxConnectionsPerClient) {
                    tooManyFromHere = true;
                } else {
                    ++_open;
                    ++mine;
                    admitted = true;
                }
                // The lookup above made a zero entry for a new address; if the connection was
                // refused, the entry goes again, or the map would grow with each new address
                // turned away.
                if (mine == 0) _openByAddress.erase(addr);
            }
            if (!admitted) {
                RefuseNow(fd, tooManyFromHere ? 429 : 503,
                          tooManyFromHere ? "too many connections from this address" : "too many connections");
                continue;
            }
            try {
                std::thread([this, fd, addr, port] { Serve(fd, addr, port); }).detach();
            } catch (const std::system_error&) {
                // Serve never ran, so the slot counted above is given back here; fd is still ours
                // to refuse.
                Release(addr);
                RefuseNow(fd, 503, "no thread for the connection");
            }
        }
    }
    _running = false;
}

void HttpServer::Serve(int fd, std::string addr, int port) {
    try {
        HttpConnection(*this, fd, addr, port).Run();
    } catch (...) {
        // HttpConnection owns and closes the socket; nothing may escape a detached thread.
    }
    Release(addr);
}

void HttpServer::Release(const std::string& addr) {
    // The last thing a connection thread does: once the count reaches zero, Stop() may return
    // and the server be destroyed, so nothing of it is touched after the notify.
    std::lock_guard lock(_mutex);
    auto it = _openByAddress.find(addr);
    if (it != _openByAddress.end() && --it->second == 0) _openByAddress.erase(it);
    --_open;
    _allDone.notify_all();
}

std::size_t HttpServer::OpenConnections() const {
    std::lock_guard lock(_mutex);
    return _open;
}

void HttpServer::Stop() {
    if (_stopped) return;
    _stopped = true;
    // Stored before _stopping, so a thread that sees Stopping() true reads a real deadline and not
    // the initial 0.
    _stopDeadlineMs = MonotonicMs() + _limits.stopGraceMs;
    _stopping = true;
    const uint64_t one = 1;
    (void)!::write(_stopEvent, &one, sizeof one);
    // Only the accept loop raises _open, so once it is joined the count can only fall and the wait
    // below cannot miss a late connection. The loop must also be gone before _listen is closed
    // under it.
    if (_acceptor.joinable()) _acceptor.join();
    if (_listen >= 0) {
        ::close(_listen);
        _listen = -1;
    }
    std::unique_lock lock(_mutex);
    _allDone.wait(lock, [this] { return _open == 0; });
    _running = false;
}

} // namespace Quorlin::Server::Http
