#pragma once
// Set-up values of the event log. A value that is not greater than 0 (or an empty host) keeps
// LogReaper's default.
#include <cstdint>
#include <string>

namespace Korvo::Game {

struct LogConfig {
    std::string host;
    int maxRetryCount = 0;
    int onceMaxReportCount = 0;
    int64_t reportInterval = 0; // milliseconds

    LogConfig() = default;
    // The interval is given in seconds.
    LogConfig(std::string host, int maxRetryCount, int onceMaxReportCount, int reportIntervalSeconds)
        : host(std::move(host)), maxRetryCount(maxRetryCount), onceMaxReportCount(onceMaxReportCount),
          reportInterval(static_cast<int64_t>(reportIntervalSeconds) * 1000) {}
};

} // namespace Korvo::Game
