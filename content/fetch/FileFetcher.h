#pragma once
// One HTTP download of a content file.
#include "content/fetch/FetchSupport.h"
#include "platform/core/Task.h"
#include "platform/crypto/Bytes.h"
#include "platform/net/HttpCancellation.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Korvo::Game {

class FileFetcher {
public:
    static constexpr int64_t kTimeoutMs = 25000;

    explicit FileFetcher(std::string url);

    std::string url;
    Quorlin::Platform::HttpCancellation cts;
    bool hasError = false;
    std::optional<Quorlin::Platform::Bytes> responseData;
    // The whole request's time-out; tests shorten it.
    int64_t timeoutMs = kTimeoutMs;

    // GET `url`; on status 200 without a transport error `responseData` holds the body, any
    // other outcome (status, time-out, dropped connection, cancellation) sets `hasError`. An
    // empty URL finishes at once with neither. Must be awaited on the main thread; this object
    // must outlive the task.
    Quorlin::Platform::Task<void> StartAsync(FetchProgress progress);
    // Aborts a running download (from any thread); before StartAsync it makes the download fail
    // without touching the network.
    void Cancel();
};

} // namespace Korvo::Game
