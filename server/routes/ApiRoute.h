#pragma once
// The frame around every API handler: the query decoded once, the device id checked, the
// request authenticated (signature, freshness, replay), the handler run, and its result or
// failure wrapped in the envelope. Nothing a request carries escapes as an exception.
#include "server/ApiEnvelope.h"
#include "server/QueryString.h"
#include "server/http/HttpMessage.h"
#include "server/http/Router.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace Quorlin::Server {

struct ServerContext;

struct ApiRequest {
    const Http::HttpRequest& http;
    QueryParams query;
    std::string udid; // "unique_device_id", empty before the device has one
};

class ApiRoute {
public:
    // Device ids the server issues are 32 hex digits; a longer one is not a device's.
    static constexpr std::size_t kMaxDeviceIdBytes = 64;

    using JsonHandler = std::function<nlohmann::json(const ApiRequest&)>;
    // A handler that answers its data already serialised (the catalogue list).
    using TextHandler = std::function<std::string(const ApiRequest&)>;

    static Http::Router::Handler Wrap(ServerContext& context, JsonHandler handler);
    static Http::Router::Handler WrapText(ServerContext& context, TextHandler handler);

    // A failure envelope with the matching HTTP status.
    static void Fail(Http::HttpResponse& response, ApiStatus status, const std::string& message);

    static void RequireDevice(const ApiRequest& api);
};

} // namespace Quorlin::Server
