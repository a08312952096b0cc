#pragma once
// Makes the game's API requests (common parameters, fixed time-outs) and unwraps the envelope.
#include "platform/core/JsonDepth.h"
#include "platform/core/Log.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "services/Response.h"
#include "services/URLHelper.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace Korvo::Utility {

class NetworkHelper {
public:
    static constexpr int64_t kGetTimeoutMs = 10000;
    static constexpr int64_t kPostTimeoutMs = 15000;

    // Not sent yet; the caller may change the time-out before sending.
    static Quorlin::Platform::HttpRequest GetRequest(const std::string& path,
                                                     const std::optional<OrderedStringMap>& extra);
    // The body is the JSON text of `body` when it has at least one member, else empty.
    static Quorlin::Platform::HttpRequest
    POSTRequest(const std::string& path, const std::optional<OrderedStringMap>& extra, const nlohmann::json& body);
    // A POST of raw bytes (a gzip event document), signed over exactly those bytes: the body
    // must not change after this (re-sending means building a new request, a new signature).
    static Quorlin::Platform::HttpRequest RawPOSTRequest(const std::string& path,
                                                         const std::optional<OrderedStringMap>& extra, std::string body,
                                                         const std::string& contentType);

    // Performs the request on the calling thread (a worker, never the main thread) and raises
    // Quorlin::Platform::HttpError on a transport failure or an HTTP error status, which is
    // what awaiting a request does.
    static Quorlin::Platform::HttpResponse Send(const Quorlin::Platform::HttpRequest& request);

    // The payload of an envelope whose status is 1; nothing otherwise, also when the text is
    // not an envelope (then with the warning "DataInResponse catch Exception:...").
    template <typename T> static std::optional<T> DataInResponse(const std::string& text) {
        try {
            // A server answer is outside input: measured before the recursive parser sees it.
            const auto doc = Quorlin::Platform::JsonDepth::Parse(text);
            if (doc.is_discarded()) throw std::invalid_argument("not JSON, or nested too deeply");
            auto envelope = doc.get<Netwrok::Response<T>>();
            if (envelope.status == 1) return std::move(envelope.data);
            return std::nullopt;
        } catch (const std::exception& e) {
            Quorlin::Platform::Log::Warning(std::string("DataInResponse catch Exception:") + e.what());
            return std::nullopt;
        }
    }
};

} // namespace Korvo::Utility
