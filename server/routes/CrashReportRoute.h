#pragma once
// POST /common/crash/report: one crash report of the game (plain or gzip JSON), kept once per
// "report_id" in the server's database (storage/CrashReports).
#include "server/routes/ApiRoute.h"
#include "server/storage/CrashReports.h"

#include <nlohmann/json.hpp>

namespace Quorlin::Server {

struct ServerContext;

class CrashReportRoute {
public:
    static constexpr const char* kPath = CrashReports::kPath;

    // Opens the report table in the server's database file. Throws DatabaseError.
    explicit CrashReportRoute(ServerContext& context);

    nlohmann::json Accept(const ApiRequest& api);

private:
    ServerContext& _context;
    CrashReports _reports;
};

} // namespace Quorlin::Server
