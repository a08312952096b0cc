/*
 * Builds the handler objects and binds each HTTP method and path to one of them. Construction does
 * all the work: the handlers are created first, then the router receives callbacks that refer to
 * them, and afterwards the table only hands out a const router. API callbacks pass through an
 * ApiRoute wrapper before reaching their handler, while file downloads go straight to theirs. The
 * context has to outlive the table, because handlers such as StageRoutes keep a reference to it.
 */
#include "server/routes/RouteTable.h"

#include "server/routes/ApiRoute.h"
#include "server/routes/ConfigRoutes.h"
#include "server/routes/CrashReportRoute.h"
#include "server/routes/DeviceRoutes.h"
#include "server/routes/EventRoutes.h"
#include "server/routes/FileRoute.h"
#include "server/routes/HouseAdRoutes.h"
#include "server/routes/PushRoutes.h"
#include "server/routes/RemoteConfigRoute.h"
#include "server/routes/ServerContext.h"
#include "server/routes/StageRoutes.h"

namespace Quorlin::Server {

RouteTable::RouteTable(ServerContext& c) {
    auto& r = _router;
    // Own keeps each handler in its own heap allocation, so these references stay valid while the
    // vector of groups grows. The callbacks capture the handlers themselves through these
    // references, not the constructor's local names, and so can run after it returns.
    StageRoutes& stages = Own<StageRoutes>(c);
    DeviceRoutes& devices = Own<DeviceRoutes>(c);
    ConfigRoutes& configs = Own<ConfigRoutes>(c);
    EventRoutes& events = Own<EventRoutes>(c);
    FileRoute& files = Own<FileRoute>(c);
    // This handler copies the content directory out of the context when it is built, so a later
    // change to the context's config would not reach it.
    RemoteConfigRoute& remoteConfig = Own<RemoteConfigRoute>(c);
    CrashReportRoute& crashReports = Own<CrashReportRoute>(c);
    HouseAdRoutes& houseAds = Own<HouseAdRoutes>(c);
    PushRoutes& pushes = Own<PushRoutes>(c);

    // The API: every route signed and answered with the envelope.
    r.Add("GET", "/quorlin/stage/list", ApiRoute::WrapText(c, [&](const ApiRequest& a) { return stages.List(a); }));
    // WrapText serves methods that return finished text, as List, Info and DataText do; Wrap
    // serves those that return a JSON value, as Unlocking and ResultReport do. A handler that
    // changes its return type has to change its wrapper too.
    r.Add("GET", "/quorlin/stage/info", ApiRoute::WrapText(c, [&](const ApiRequest& a) { return stages.Info(a); }));
    r.Add("POST", "/quorlin/stage/unlocking",
          ApiRoute::Wrap(c, [&](const ApiRequest& a) { return stages.Unlocking(a); }));
    // The game's main list reports here; the older path above stays for clients that use it.
    r.Add("POST", "/quorlin/song/unlock", ApiRoute::Wrap(c, [&](const ApiRequest& a) { return stages.Unlocking(a); }));
    r.Add("POST", "/quorlin/result/report",
          ApiRoute::Wrap(c, [&](const ApiRequest& a) { return stages.ResultReport(a); }));
    r.Add("GET", "/common/unique_device_id",
          ApiRoute::Wrap(c, [&](const ApiRequest& a) { return devices.UniqueDeviceId(a); }));
    r.Add("GET", "/common/time/sync", ApiRoute::Wrap(c, [&](const ApiRequest& a) { return devices.TimeSync(a); }));
    r.Add("POST", "/common/push/token", ApiRoute::Wrap(c, [&](const ApiRequest& a) { return devices.PushToken(a); }));
    r.Add("GET", PushRoutes::kPollPath, ApiRoute::Wrap(c, [&](const ApiRequest& a) { return pushes.Poll(a); }));
    r.Add("GET", "/app_config", ApiRoute::Wrap(c, [&](const ApiRequest& a) { return configs.AppConfig(a); }));
    r.Add("GET", "/app_config/advertise", ApiRoute::Wrap(c, [&](const ApiRequest& a) { return configs.Advertise(a); }));
    // The request is ignored because the answer is the same for every device. Passing text keeps
    // the file's member order and the replacement of invalid UTF-8 done in DataText.
    r.Add("GET", RemoteConfigRoute::kPath,
          ApiRoute::WrapText(c, [&](const ApiRequest&) { return remoteConfig.DataText(); }));
    r.Add("POST", CrashReportRoute::kPath,
          ApiRoute::Wrap(c, [&](const ApiRequest& a) { return crashReports.Accept(a); }));
    r.Add("POST", HouseAdRoutes::kRequestPath,
          ApiRoute::Wrap(c, [&](const ApiRequest& a) { return houseAds.Request(a); }));
    r.Add("POST", HouseAdRoutes::kImpressionPath,
          ApiRoute::Wrap(c, [&](const ApiRequest& a) { return houseAds.Impression(a); }));
    r.Add("POST", HouseAdRoutes::kRewardPath,
          ApiRoute::Wrap(c, [&](const ApiRequest& a) { return houseAds.Reward(a); }));
    r.Add("POST", "/service/log/event", ApiRoute::Wrap(c, [&](const ApiRequest& a) { return events.Upload(a); }));

    // The content store: plain downloads.
    r.AddPrefix("GET", "/files/",
                [&files](const Http::HttpRequest& req, Http::HttpResponse& res) { files.Serve(req, res); });
}

} // namespace Quorlin::Server
