#pragma once
// The outcome of one transfer: what the server said, or why nothing usable came back.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Quorlin::Platform {

enum class HttpErrorKind {
    None,       // the server answered (whatever its status code)
    Timeout,    // the request's time-out ran out
    Cancelled,  // the cancellation handle fired
    Connection, // could not connect, or the connection broke (also mid-body)
    TooLarge,   // the answer passed the request's size cap
    Invalid,    // the request itself could not be made (bad URL, unsupported scheme)
};

const char* ToString(HttpErrorKind kind);

struct HttpResponse {
    long statusCode = 0; // 0 when no answer arrived
    // In arrival order, names as sent; the headers of the final answer only (not of redirects
    // or interim answers).
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    HttpErrorKind error = HttpErrorKind::None;
    std::string errorText; // empty when error is None

    // First header with this name, compared without case.
    std::optional<std::string> Header(std::string_view name) const;
    std::optional<std::string> ETag() const { return Header("ETag"); }
    std::optional<std::string> LastModified() const { return Header("Last-Modified"); }
    std::optional<std::string> CacheControl() const { return Header("Cache-Control"); }

    bool HasTransportError() const { return error != HttpErrorKind::None; }
    // The game's rule for a usable answer: no transport error and status 200.
    bool Succeeded() const { return error == HttpErrorKind::None && statusCode == 200; }
    // A transport error or an HTTP error status (400 and above).
    bool Failed() const { return HasTransportError() || statusCode >= 400; }
};

} // namespace Quorlin::Platform
