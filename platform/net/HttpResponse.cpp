/*
 * Looks up response headers without regard to case and names error kinds for messages such as
 * HttpError's.
 */
#include "platform/net/HttpResponse.h"

#include <algorithm>
#include <cctype>

namespace Quorlin::Platform {

const char* ToString(HttpErrorKind kind) {
    switch (kind) {
    case HttpErrorKind::None:
        return "none";
    case HttpErrorKind::Timeout:
        return "timeout";
    case HttpErrorKind::Cancelled:
        return "cancelled";
    case HttpErrorKind::Connection:
        return "connection";
    case HttpErrorKind::TooLarge:
        return "too large";
    case HttpErrorKind::Invalid:
        return "invalid request";
    }
    // Reached only by a value outside the enum.
    return "unknown";
}

std::optional<std::string> HttpResponse::Header(std::string_view name) const {
    for (const auto& h : headers) {
        // The sizes must match first: std::equal takes no end for name and would read past a
        // shorter one.
        if (h.first.size() == name.size() &&
            std::equal(h.first.begin(), h.first.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            })) {
            // A copy, so it outlives the response.
            return h.second;
        }
    }
    return std::nullopt;
}

} // namespace Quorlin::Platform
