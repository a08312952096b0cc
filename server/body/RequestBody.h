#pragma once
// A request body as the client meant it: the Content-Encoding honoured (gzip inflated under a
// cap, nothing else accepted) and JSON documents parsed only once their nesting is known to be
// within JsonDepth::kMaxDepth. Works on the request record alone, so it is tested without a
// socket.
#include "server/http/HttpMessage.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace Quorlin::Server {

class RequestBody {
public:
    // The decoded body. `mustBeGzip`: the document is gzip by definition (the event log), so the
    // gzip magic alone is enough and plain text is refused. Throws ApiFailure (400, 413, 415).
    static std::string Text(const Http::HttpRequest& request, std::size_t cap, bool mustBeGzip);

    // A JSON document of at most JsonDepth::kMaxDepth levels. Throws ApiFailure (400).
    static nlohmann::json Parse(std::string_view text);

    // A JSON object body (required, not empty). Throws ApiFailure.
    static nlohmann::json Object(const Http::HttpRequest& request, std::size_t cap);
};

} // namespace Quorlin::Server
