#pragma once
// Raised to whoever awaits a request that failed in transport or with an HTTP error status.
// Exception reporting recognises this type and does not report it as a crash.
#include "platform/net/HttpResponse.h"

#include <stdexcept>
#include <string>

namespace Quorlin::Platform {

class HttpError : public std::runtime_error {
public:
    HttpError(HttpErrorKind kind, long statusCode, const std::string& what)
        : std::runtime_error(what), _kind(kind), _statusCode(statusCode) {}

    // None when the transfer worked but the status was an HTTP error.
    HttpErrorKind Kind() const { return _kind; }
    long StatusCode() const { return _statusCode; }

    // Throws for a failed response (HttpResponse::Failed); returns it otherwise.
    static const HttpResponse& ThrowIfFailed(const HttpResponse& response);

private:
    HttpErrorKind _kind;
    long _statusCode;
};

} // namespace Quorlin::Platform
