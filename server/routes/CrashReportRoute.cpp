/*
 * Checks the length of the device id before the body is decoded, then hands the text, with
 * CrashReports::kMaxInflatedBytes as its limit, to _reports together with the server's time.
 */
#include "server/routes/CrashReportRoute.h"

#include "server/body/RequestBody.h"
#include "server/routes/ServerContext.h"

namespace Quorlin::Server {

CrashReportRoute::CrashReportRoute(ServerContext& context) : _context(context), _reports(context.storage) {}

nlohmann::json CrashReportRoute::Accept(const ApiRequest& api) {
    if (api.udid.size() > ApiRoute::kMaxDeviceIdBytes) throw ApiFailure(ApiStatus::Malformed, "device id too long");
    return _reports.Accept(api.udid, RequestBody::Text(api.http, CrashReports::kMaxInflatedBytes, false),
                           _context.Now());
}

} // namespace Quorlin::Server
