#pragma once
// Reads the head of one HTTP/1.x request (request line and header lines) strictly: sizes and
// counts within HttpLimits, one Content-Length meaning, no line folding, no control bytes. Pure
// text in, record out, so every refusal is testable without a socket.
#include "server/http/HttpLimits.h"
#include "server/http/HttpMessage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quorlin::Server::Http {

struct RequestHead {
    HttpRequest request; // method, target, version and headers filled in
    std::optional<uint64_t> contentLength;
    bool transferEncoding = false; // a Transfer-Encoding was sent (bodies need a Content-Length)
    bool keepAlive = true;
    bool expectContinue = false;
};

struct HeadParseResult {
    int status = 0; // 0: parsed; else the HTTP status of the refusal (400, 414, 431, 505)
    std::string error;
    RequestHead head;
};

class RequestHeadParser {
public:
    // Where the head in `buffer` ends (one past its blank line), or none yet. Also refuses a
    // head that can no longer fit: `tooLong` is then the status to answer (414 or 431).
    static std::optional<std::size_t> FindEnd(std::string_view buffer, const HttpLimits& limits, int& tooLong);

    // `head` runs up to and including the blank line.
    static HeadParseResult Parse(std::string_view head, const HttpLimits& limits);
};

} // namespace Quorlin::Server::Http
