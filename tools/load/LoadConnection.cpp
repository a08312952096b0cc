/*
 * Sends one HTTP request at a time over a blocking IPv4 socket and reads one answer back. Send
 * builds the request text, opens the socket through Connect when there is none, and hands both
 * directions to Exchange. Exchange gathers bytes in _pending until a head and its whole body are
 * there, then removes just that answer. A failed exchange leads to Close, so a later Send starts
 * with a new socket and an empty buffer.
 */
#include "tools/load/LoadConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Quorlin::Load {
namespace {

// 64 MiB. The cap is tested before each read, so the buffer can pass it by at most one read.
constexpr std::size_t kMaxAnswerBytes = 64u << 20;

// Starts after the first line break, which skips the status line. The caller keeps the final
// "\r\n" in head so that the last header line has an end too. Names are compared in lower case
// because HTTP header names ignore case.
bool ParseLength(const std::string& head, std::size_t& length) {
    std::size_t pos = 0;
    while ((pos = head.find("\r\n", pos)) != std::string::npos) {
        pos += 2;
        const std::size_t colon = head.find(':', pos);
        const std::size_t end = head.find("\r\n", pos);
        if (colon == std::string::npos || colon > end) continue;
        std::string name = head.substr(pos, colon - pos);
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name != "content-length") continue;
        length = std::strtoull(head.c_str() + colon + 1, nullptr, 10);
        return true;
    }
    return false;
}

} // namespace

LoadConnection::LoadConnection(std::string host, int port, std::string source, int timeoutMs)
    : _host(std::move(host)), _port(port), _source(std::move(source)), _timeoutMs(timeoutMs) {}

LoadConnection::~LoadConnection() {
    Close();
}

void LoadConnection::Close() {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
    // Leftover bytes belong to the old stream and would be taken for the start of the next
    // connection's answer.
    _pending.clear();
}

bool LoadConnection::Connect(std::string& error) {
    _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    // Sends small requests at once instead of letting the kernel hold them back to merge them.
    const int one = 1;
    ::setsockopt(_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // 1500 ms becomes 1 s and 500000 µs. The limit holds for each blocking socket call, not for
    // the whole exchange.
    timeval tv{_timeoutMs / 1000, (_timeoutMs % 1000) * 1000};
    ::setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(_fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    if (!_source.empty()) {
        // The port stays 0, so the kernel picks a free one on this address.
        sockaddr_in from{};
        from.sin_family = AF_INET;
        if (::inet_pton(AF_INET, _source.c_str(), &from.sin_addr) != 1 ||
            ::bind(_fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
            error = "bind " + _source + ": " + std::strerror(errno);
            Close();
            return false;
        }
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(_port));
    if (::inet_pton(AF_INET, _host.c_str(), &to.sin_addr) != 1) {
        error = "not an IPv4 address: " + _host;
        Close();
        return false;
    }
    if (::connect(_fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        // The message is built before Close, because close() may change errno.
        error = "connect: " + std::string(std::strerror(errno));
        Close();
        return false;
    }
    return true;
}

bool LoadConnection::Exchange(const std::string& request, LoadAnswer& answer) {
    std::size_t sent = 0;
    while (sent < request.size()) {
        // send may take only part of the request, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the peer into an error return instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(_fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            answer.error = "send: " + std::string(std::strerror(errno));
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    std::string& in = _pending;
    std::size_t headEnd = std::string::npos;
    std::size_t length = 0;
    char buffer[16384];
    while (true) {
        if (headEnd == std::string::npos) {
            headEnd = in.find("\r\n\r\n");
            if (headEnd != std::string::npos && !ParseLength(in.substr(0, headEnd + 2), length)) {
                answer.error = "an answer without Content-Length";
                return false;
            }
        }
        // With the blank line found at 40 and a length of 10, the answer is complete at 54 bytes:
        // 40, the 4 of "\r\n\r\n", and the body.
        if (headEnd != std::string::npos && in.size() >= headEnd + 4 + length) break;
        if (in.size() > kMaxAnswerBytes) {
            answer.error = "an answer too large";
            return false;
        }
        const ssize_t n = ::recv(_fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            answer.error = n == 0 ? "connection closed" : "recv: " + std::string(std::strerror(errno));
            return false;
        }
        in.append(buffer, static_cast<std::size_t>(n));
    }
    // "HTTP/1.1 200 OK"
    answer.status = std::atoi(in.c_str() + std::min<std::size_t>(in.find(' ') + 1, in.size()));
    answer.body = in.substr(headEnd + 4, length);
    in.erase(0, headEnd + 4 + length);
    return true;
}

LoadAnswer LoadConnection::Send(const std::string& method, const std::string& target, const std::string& body,
                                const std::string& extraHeaders) {
    std::string request = method + " " + target + " HTTP/1.1\r\nHost: " + _host + ":" + std::to_string(_port) +
                          "\r\nUser-Agent: quorlin-load\r\n" + extraHeaders;
    // A method other than GET states its length even when the body is empty, so the server sees
    // "Content-Length: 0".
    if (method != "GET" || !body.empty()) request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    request += "\r\n" + body;
    LoadAnswer answer;
    // A kept-alive connection the server closed while idle fails at once: one fresh try.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Only a connection left from an earlier Send earns the second try; a failure on a fresh
        // one is reported straight away.
        const bool reused = _fd >= 0;
        if (_fd < 0 && !Connect(answer.error)) return answer;
        // Clears the error of the first try so that a successful retry doesn't carry it.
        answer = LoadAnswer{};
        if (Exchange(request, answer)) return answer;
        Close();
        if (!reused) break;
    }
    answer.status = 0;
    return answer;
}

} // namespace Quorlin::Load
