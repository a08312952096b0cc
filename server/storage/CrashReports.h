#pragma once
// Crash reports sent by the game ("POST /common/crash/report"): one JSON object per request,
// checked and kept in a table of the server's database, once per "report_id" (a report
// whose answer was lost is sent again and must not count twice).
//
// Report members: "report_id" (1-64 of A-Z a-z 0-9 - _), "kind" ("non_fatal" or "fatal"),
// "type" and "message" (strings), optional "stack" and "log" (lists of strings), "signal"
// (integer), "user_id", "build_id", "app_version" (strings), "ts" (integer). Answer data:
// {"report_id": ..., "stored": true | false (already had it)}.
//
// Statements are prepared with bound values only.
#include "server/storage/ConnectionPool.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Quorlin::Server {

class CrashReports {
public:
    static constexpr const char* kPath = "/common/crash/report";
    // A report once decompressed; the body as sent is capped by the server's body limit.
    static constexpr std::size_t kMaxInflatedBytes = 256 * 1024;

    struct Stored {
        std::string reportId;
        std::string udid;
        std::string kind;
        std::string type;
        std::string message;
        std::string body; // the whole report as JSON text
        int64_t receivedMs = 0;
    };

    // Throws DatabaseError.
    // A SQLite path (empty: a private in-memory database) or a PostgreSQL URI.
    explicit CrashReports(const std::string& databaseTarget);
    explicit CrashReports(std::shared_ptr<ConnectionPool> pool);
    ~CrashReports();
    CrashReports(const CrashReports&) = delete;
    CrashReports& operator=(const CrashReports&) = delete;

    // Checks and stores one report (the body's text). Throws ApiFailure for a malformed report.
    nlohmann::json Accept(std::string_view udid, const std::string& bodyText, int64_t nowMs);

    // Every stored report in arrival order.
    std::vector<Stored> All();

private:
    std::shared_ptr<ConnectionPool> _pool;
};

} // namespace Quorlin::Server
