#pragma once
// One HTTP request as the game builds it; nothing is sent until HttpClient performs it.
#include "platform/net/HttpCancellation.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Quorlin::Platform {

enum class HttpMethod { Get, Post };

struct HttpRequest {
    // Called on the transfer's thread with the bytes moved so far and the expected total
    // (0 while unknown).
    using Progress = std::function<void(uint64_t now, uint64_t total)>;

    HttpMethod method = HttpMethod::Get;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body; // raw bytes, sent for POST only
    // Whole-request time-out in milliseconds; 0 means none.
    int64_t timeoutMs = 0;
    // Larger answers are cut off and reported as TooLarge, so a broken or hostile peer cannot
    // make the game buffer without bound.
    uint64_t maxResponseBytes = 64ull * 1024 * 1024;
    bool followRedirects = true;
    Progress onDownloadProgress;
    Progress onUploadProgress;
    HttpCancellation cancellation;
    // The server holds the answer back on purpose (a long poll): InFlight() and WaitIdle() leave
    // such a transfer out, so nothing that waits for the network to settle waits for it.
    bool longPoll = false;

    void SetHeader(std::string name, std::string value);
};

} // namespace Quorlin::Platform
