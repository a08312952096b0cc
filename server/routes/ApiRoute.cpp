/*
 * Turns an API handler into a route that parses the query, authenticates, runs the handler and
 * writes the JSON envelope. Wrap adds only the serialising step and goes through WrapText, so both
 * kinds of handler pass the same checks. A failing step throws, and the catch clauses in WrapText
 * map the exception to an envelope through Fail. The route keeps a reference to the context, which
 * must outlive it.
 */
#include "server/routes/ApiRoute.h"

#include "platform/core/Log.h"
#include "server/routes/CatalogueText.h"
#include "server/routes/ServerContext.h"

namespace Quorlin::Server {

void ApiRoute::Fail(Http::HttpResponse& response, ApiStatus status, const std::string& message) {
    response.status = ApiEnvelope::HttpStatusFor(status);
    // Messages can quote request bytes that are not UTF-8; replace them rather than fail.
    response.SetContent(CatalogueText::Dump(ApiEnvelope::Failure(status, message)), "application/json");
}

// WrapText lets an empty id through, so a handler that needs a device calls this itself; the
// exception becomes a Malformed answer in WrapText.
void ApiRoute::RequireDevice(const ApiRequest& api) {
    if (api.udid.empty()) throw ApiFailure(ApiStatus::Malformed, "\"unique_device_id\" is required");
}

Http::Router::Handler ApiRoute::Wrap(ServerContext& context, JsonHandler handler) {
    return WrapText(
        context, [handler = std::move(handler)](const ApiRequest& api) { return CatalogueText::Dump(handler(api)); });
}

Http::Router::Handler ApiRoute::WrapText(ServerContext& context, TextHandler handler) {
    return [&context, handler = std::move(handler)](const Http::HttpRequest& req, Http::HttpResponse& res) {
        try {
            auto query = QueryString::Parse(req.target);
            if (!query) throw ApiFailure(ApiStatus::Malformed, "malformed query");
            ApiRequest api{req, std::move(*query), {}};
            api.udid = QueryString::Get(api.query, "unique_device_id");
            if (api.udid.size() > kMaxDeviceIdBytes) {
                throw ApiFailure(ApiStatus::Malformed, "\"unique_device_id\" is longer than 64 bytes");
            }
            const auto verdict = context.auth->Check(api.query, req.method, req.Path(), req.body, context.Now());
            if (verdict != RequestAuthenticator::Verdict::Accepted) {
                throw ApiFailure(ApiStatus::BadSignature, RequestAuthenticator::Describe(verdict));
            }
            // The handler never gets res, so a throw leaves no half-written answer for Fail to
            // clear away.
            const std::string data = handler(api);
            // The success envelope around already serialised data, keys in the order the JSON
            // writer would put them.
            res.status = 200;
            std::string body;
            // The fixed text around data is 33 bytes (8 before, 25 after), so 40 spares a second
            // allocation.
            body.reserve(data.size() + 40);
            body += R"({"data":)";
            body += data;
            body += R"(,"err_msg":"","status":1})";
            res.SetContent(std::move(body), "application/json");
        } catch (const ApiFailure& e) {
            Fail(res, e.Status(), e.what());
        } catch (const nlohmann::json::exception& e) {
            Fail(res, ApiStatus::Malformed, std::string("malformed JSON: ") + e.what());
        } catch (const DatabaseError& e) {
            Platform::Log::Tagged("GameServer", std::string("storage failure: ") + e.what());
            Fail(res, ApiStatus::ServerError, "storage failure");
        } catch (const std::exception& e) {
            // The cause goes to the log, and the client gets a fixed text.
            Platform::Log::Tagged("GameServer", std::string("request failed: ") + e.what());
            Fail(res, ApiStatus::ServerError, "internal error");
        }
    };
}

} // namespace Quorlin::Server
