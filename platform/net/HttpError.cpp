/*
 * Turns a failed response into an exception; a good one comes back as the same reference, valid
 * only while the argument lives.
 */
#include "platform/net/HttpError.h"

namespace Quorlin::Platform {

const HttpResponse& HttpError::ThrowIfFailed(const HttpResponse& response) {
    if (response.HasTransportError()) {
        throw HttpError(response.error, response.statusCode,
                        std::string("HTTP ") + ToString(response.error) + ": " + response.errorText);
    }
    if (response.statusCode >= 400) {
        // A 404 lands here: kind None, code 404.
        throw HttpError(HttpErrorKind::None, response.statusCode, "HTTP status " + std::to_string(response.statusCode));
    }
    return response;
}

} // namespace Quorlin::Platform
