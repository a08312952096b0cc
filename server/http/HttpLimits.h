#pragma once
// What one HTTP client may make the server hold: bytes, counts and time. Every read of outside
// input is bounded by one of these, so a slow or hostile client costs a bounded amount of one
// connection and never another client's service.
#include <cstddef>
#include <cstdint>

namespace Quorlin::Server::Http {

struct HttpLimits {
    std::size_t maxRequestLineBytes = 8 * 1024;   // "METHOD target HTTP/1.1"
    std::size_t maxHeaderBytes = 16 * 1024;       // all header lines together
    std::size_t maxHeaderCount = 64;              // header lines
    std::size_t maxBodyBytes = 1u << 20;          // a body as sent (Content-Length)
    int64_t idleTimeoutMs = 5000;                 // waiting for the first byte of a request
    int64_t headerTimeoutMs = 5000;               // the whole head, from its first byte
    int64_t bodyTimeoutMs = 10000;                // the whole body, from the end of the head
    int64_t writeTimeoutMs = 10000;               // an answer that makes no progress
    int64_t stopGraceMs = 1000;                   // answers in flight when the server stops
    std::size_t maxRequestsPerConnection = 10000; // then the connection is closed
    std::size_t maxConnections = 2048;            // open at once; more are answered 503
    std::size_t maxConnectionsPerClient = 512;    // open at once from one address
    int listenBacklog = 1024;
};

} // namespace Quorlin::Server::Http
