#include "services/NetworkHelper.h"

#include "platform/net/HttpClient.h"
#include "platform/net/HttpError.h"

namespace Korvo::Utility {

using Quorlin::Platform::HttpMethod;
using Quorlin::Platform::HttpRequest;
using Quorlin::Platform::HttpResponse;

HttpRequest NetworkHelper::GetRequest(const std::string& path, const std::optional<OrderedStringMap>& extra) {
    HttpRequest r;
    r.method = HttpMethod::Get;
    r.url = URLHelper::AssembleGetURLStr(path, extra);
    r.timeoutMs = kGetTimeoutMs;
    return r;
}

HttpRequest NetworkHelper::POSTRequest(const std::string& path, const std::optional<OrderedStringMap>& extra,
                                       const nlohmann::json& body) {
    HttpRequest r;
    r.method = HttpMethod::Post;
    r.url = URLHelper::AssembleGetURLStr(path, extra);
    r.timeoutMs = kPostTimeoutMs;
    if (!body.empty() && !body.is_null()) {
        // Invalid UTF-8 in a value is replaced rather than failing the whole request.
        r.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    r.SetHeader("Content-Type", "application/json");
    return r;
}

HttpResponse NetworkHelper::Send(const HttpRequest& request) {
    HttpResponse response = Quorlin::Platform::HttpClient::Perform(request);
    Quorlin::Platform::HttpError::ThrowIfFailed(response);
    return response;
}

} // namespace Korvo::Utility
