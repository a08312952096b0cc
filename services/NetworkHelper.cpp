/*
 * Builds signed requests and sends them. The builders only fill in a request, so a caller may pass
 * it to Send or perform it by other means. In both POST builders the body must be final before the
 * address is made, because the signature in the address covers it.
 */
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
    r.timeoutMs = kPostTimeoutMs;
    // empty() is also true for {} and [], so these are sent, and signed, as no body at all.
    if (!body.empty() && !body.is_null()) {
        // Invalid UTF-8 in a value is replaced rather than failing the whole request.
        r.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    // The signature covers the body, so the URL is made once the body is known.
    r.url = URLHelper::AssembleURLStr("POST", path, extra, r.body);
    r.SetHeader("Content-Type", "application/json");
    return r;
}

HttpRequest NetworkHelper::RawPOSTRequest(const std::string& path, const std::optional<OrderedStringMap>& extra,
                                          std::string body, const std::string& contentType) {
    HttpRequest r;
    r.method = HttpMethod::Post;
    r.timeoutMs = kPostTimeoutMs;
    // Moved in first, so the signature is computed over the very bytes that are sent.
    r.body = std::move(body);
    r.url = URLHelper::AssembleURLStr("POST", path, extra, r.body);
    r.SetHeader("Content-Type", contentType);
    return r;
}

HttpResponse NetworkHelper::Send(const HttpRequest& request) {
    HttpResponse response = Quorlin::Platform::HttpClient::Perform(request);
    // A failure leaves as an exception, so callers need not test the response they get back.
    Quorlin::Platform::HttpError::ThrowIfFailed(response);
    return response;
}

} // namespace Korvo::Utility
