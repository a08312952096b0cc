#pragma once
// One accepted connection, served on its own thread: requests are read (head, then body) under
// the deadlines of HttpLimits, handed to the handler complete, and answered; keep-alive and
// pipelined requests follow on the same connection until a limit, an error or Stop() ends it.
#include "server/http/HttpMessage.h"
#include "server/http/RequestHeadParser.h"

#include <cstdint>
#include <string>

namespace Quorlin::Server::Http {

class HttpServer;

class HttpConnection {
public:
    HttpConnection(HttpServer& server, int fd, std::string remoteAddr, int remotePort);
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // Serves until the connection ends; closes the socket.
    void Run();

private:
    enum class Wait { Ready, Timeout, Stopped, Failed };

    // Waits until the socket is readable (or writable) or the deadline passes. Reads give up at
    // once when the server stops; writes get the stop grace.
    Wait WaitFor(short events, int64_t deadlineMs);
    // Appends what arrives to _buffer; false when the peer closed, failed or the deadline passed
    // (`timedOut` says which).
    bool ReadMore(int64_t deadlineMs, bool& timedOut);
    bool WriteAll(const char* data, std::size_t size);
    bool WriteFile(const HttpResponse& response);

    // One request; false when the connection must end.
    bool ServeOne(std::size_t served);
    bool Answer(const HttpRequest& request, HttpResponse& response, bool keepAlive, int64_t startMs);
    bool Refuse(const HttpRequest& request, int status, const std::string& message, int64_t startMs);
    // Half-closes and reads what the peer still sends for a moment, so a refusal sent before the
    // body was read is not destroyed by a reset.
    void LingerClose();

    HttpServer& _server;
    FileDescriptor _fd;
    std::string _remoteAddr;
    int _remotePort;
    std::string _buffer; // bytes read but not yet used (a pipelined next request)
};

} // namespace Quorlin::Server::Http
