#pragma once
// The envelope of every API answer: {"status": ..., "data": ..., "err_msg": ...}. Status 1 is
// success; each failure has its own negative status and travels with a matching HTTP error
// status, so a client that checks only the HTTP status (the event-log upload does) never takes a
// rejected request for an accepted one.
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace Quorlin::Server {

enum class ApiStatus : int {
    Success = 1,
    Malformed = -1,      // 400: unreadable query, body or JSON, a missing or wrong-typed member
    BadSignature = -2,   // 403: "jms" missing or wrong
    NotFound = -3,       // 404: unknown path, song, stage or file
    TooLarge = -4,       // 413: body, or its decompressed form, over the cap
    LengthRequired = -5, // 411: a body without Content-Length (chunked or read to EOF)
    Unsupported = -6,    // 415: a Content-Encoding other than gzip
    ServerError = -7,    // 500: storage failure
    TooMany = -8,        // 429: over a per-device quota (events per day)
    Busy = -9,           // 503: too much at once (uploads being decoded, connections)
    Refused = -10,       // 409: the request contradicts what is stored (a second reward)
};

class ApiEnvelope {
public:
    static nlohmann::json Success(nlohmann::json data) {
        return {{"status", static_cast<int>(ApiStatus::Success)}, {"data", std::move(data)}, {"err_msg", ""}};
    }
    static nlohmann::json Failure(ApiStatus status, const std::string& message) {
        return {{"status", static_cast<int>(status)}, {"data", nullptr}, {"err_msg", message}};
    }
    static int HttpStatusFor(ApiStatus status) {
        switch (status) {
        case ApiStatus::Success:
            return 200;
        case ApiStatus::Malformed:
            return 400;
        case ApiStatus::BadSignature:
            return 403;
        case ApiStatus::NotFound:
            return 404;
        case ApiStatus::TooLarge:
            return 413;
        case ApiStatus::LengthRequired:
            return 411;
        case ApiStatus::Unsupported:
            return 415;
        case ApiStatus::ServerError:
            return 500;
        case ApiStatus::TooMany:
            return 429;
        case ApiStatus::Busy:
            return 503;
        case ApiStatus::Refused:
            return 409;
        }
        return 500;
    }
    static ApiStatus StatusForHttp(int httpStatus) {
        switch (httpStatus) {
        case 400:
            return ApiStatus::Malformed;
        case 403:
            return ApiStatus::BadSignature;
        case 404:
            return ApiStatus::NotFound;
        case 411:
            return ApiStatus::LengthRequired;
        case 413:
            return ApiStatus::TooLarge;
        case 415:
            return ApiStatus::Unsupported;
        case 429:
            return ApiStatus::TooMany;
        case 503:
            return ApiStatus::Busy;
        case 409:
            return ApiStatus::Refused;
        default:
            return httpStatus < 500 ? ApiStatus::Malformed : ApiStatus::ServerError;
        }
    }
};

// Thrown inside a request handler to answer a failure envelope.
class ApiFailure : public std::runtime_error {
public:
    ApiFailure(ApiStatus status, const std::string& message) : std::runtime_error(message), _status(status) {}
    ApiStatus Status() const { return _status; }

private:
    ApiStatus _status;
};

} // namespace Quorlin::Server
