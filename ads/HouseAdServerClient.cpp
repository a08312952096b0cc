/*
 * Asks the server for a house ad, downloads its picture and records what became of an impression,
 * as three coroutines. All of them send through Perform, which sets the timeout and runs the
 * request on a worker, and check the reply once resumed. A failed reply comes back in the result:
 * an error code and message, an error text, or false.
 */
#include "ads/HouseAdServerClient.h"

#include <nlohmann/json.hpp>

#include "ads/MediationSdk.h"
#include "platform/core/WorkerPool.h"
#include "platform/net/HttpClient.h"
#include "services/NetworkHelper.h"

namespace Korvo::Ads {

using namespace Quorlin::Platform;
using Json = nlohmann::json;

namespace {

// Not a coroutine itself: the worker's task is handed on as it is.
Task<HttpResponse> Perform(HttpRequest request) {
    request.timeoutMs = HouseAdServerClient::kTimeoutMs;
    // HttpClient::Perform returns only with the finished response, so it runs on a worker to keep
    // the calling thread free.
    return RunOnWorker([request = std::move(request)] { return HttpClient::Perform(request); });
}

std::string Describe(const HttpResponse& r) {
    if (r.error != HttpErrorKind::None) return "transport error: " + r.errorText;
    std::string text = "HTTP " + std::to_string(r.statusCode);
    // Parsed without exceptions: a body that is not JSON gives a discarded value, which is no
    // object, and the text stays at the status alone.
    const Json doc = Json::parse(r.body, nullptr, false);
    if (doc.is_object() && doc.contains("err_msg") && doc["err_msg"].is_string())
        text += ": " + doc["err_msg"].get<std::string>();
    return text;
}

} // namespace

// The unit comes by value so that the coroutine has its own copy. served.kind is set only for a
// no-fill and a complete fill; the other returns leave its initial value and give an error code.
Task<HouseAdServed> HouseAdServerClient::RequestAsync(std::string unit, bool rewarded) {
    HouseAdServed served;
    const Json body = {{"unit", unit}, {"format", rewarded ? "rewarded" : "interstitial"}};
    HttpRequest request = Korvo::Utility::NetworkHelper::POSTRequest(kRequestPath, std::nullopt, body);
    const HttpResponse response = co_await Perform(std::move(request));
    if (!response.Succeeded()) {
        served.errorCode =
            response.error != HttpErrorKind::None ? MediationErrorCode::NetworkError : MediationErrorCode::AdLoadFailed;
        served.message = Describe(response);
        co_return served;
    }
    const auto data = Korvo::Utility::NetworkHelper::DataInResponse<Json>(response.body);
    // A missing key or one that is not a string reads as empty; below, that is refused for the
    // impression id and picture address but accepted for the creative's id and text.
    auto text = [&](const Json& j, const char* key) {
        const auto it = j.find(key);
        return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    if (!data || !data->is_object() || !data->contains("fill") || !(*data)["fill"].is_boolean()) {
        served.errorCode = MediationErrorCode::AdLoadFailed;
        served.message = "the answer is not an ad";
        co_return served;
    }
    if (!(*data)["fill"].get<bool>()) {
        served.kind = HouseAdServed::Kind::NoFill;
        served.errorCode = MediationErrorCode::NoFill;
        served.message = "no fill";
        co_return served;
    }
    const auto creative = data->find("creative");
    const auto countdown = data->find("countdown_ms");
    // The type is tested before the value is read. Countdowns from 0 to 3,600,000 ms, an hour,
    // pass with both ends included; 1500 becomes 1.5 seconds.
    if (creative == data->end() || !creative->is_object() || countdown == data->end() ||
        !countdown->is_number_integer() || countdown->get<int64_t>() < 0 || countdown->get<int64_t>() > 3'600'000) {
        served.errorCode = MediationErrorCode::AdLoadFailed;
        served.message = "the answer's creative is malformed";
        co_return served;
    }
    served.impressionId = text(*data, "impression_id");
    served.creativeId = text(*creative, "id");
    served.imageUrl = text(*creative, "image_url");
    served.text = text(*creative, "text");
    served.countdownSeconds = static_cast<double>(countdown->get<int64_t>()) / 1000.0;
    if (served.impressionId.empty() || served.imageUrl.empty()) {
        served.errorCode = MediationErrorCode::AdLoadFailed;
        served.message = "the answer has no impression id or picture";
        co_return served;
    }
    served.kind = HouseAdServed::Kind::Fill;
    co_return served;
}

Task<HouseAdPicture> HouseAdServerClient::DownloadAsync(std::string url, std::string name, ImageLimits limits) {
    HouseAdPicture picture;
    HttpRequest request;
    request.method = HttpMethod::Get;
    request.url = url;
    // One byte over the cap is enough to know the picture is too large.
    request.maxResponseBytes = static_cast<uint64_t>(limits.maxBytes) + 1;
    const HttpResponse response = co_await Perform(std::move(request));
    // Tested ahead of the general failure so that the message names the size limit instead of a
    // transport error.
    if (response.error == HttpErrorKind::TooLarge) {
        picture.error = "the picture is larger than " + std::to_string(limits.maxBytes) + " bytes";
        co_return picture;
    }
    if (!response.Succeeded()) {
        picture.error = "the picture could not be downloaded (" + Describe(response) + ")";
        co_return picture;
    }
    DecodedImage decoded = co_await DecodeImageBytesAsync(std::move(name), response.body, limits);
    picture.sprite = std::move(decoded.sprite);
    picture.error = std::move(decoded.error);
    co_return picture;
}

Task<bool> HouseAdServerClient::RecordAsync(std::string path, std::string impressionId,
                                            std::shared_ptr<std::string> why) {
    HttpRequest request =
        Korvo::Utility::NetworkHelper::POSTRequest(path, std::nullopt, Json{{"impression_id", impressionId}});
    const HttpResponse response = co_await Perform(std::move(request));
    // A successful status is not enough: without readable data in the reply the result is false,
    // and why, when given, gets the description.
    if (response.Succeeded() && Korvo::Utility::NetworkHelper::DataInResponse<Json>(response.body)) co_return true;
    if (why) *why = Describe(response);
    co_return false;
}

} // namespace Korvo::Ads
