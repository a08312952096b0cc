/*
 * Downloads one URL into memory: StartAsync copies the public settings into a request, awaits the
 * transfer and leaves either the body or the error flag on the object. Set the URL and time-out
 * before starting, since later changes do not reach the request.
 */
#include "content/fetch/FileFetcher.h"

#include "platform/core/Log.h"
#include "platform/net/HttpRequest.h"

namespace Korvo::Game {

using namespace Quorlin::Platform;

FileFetcher::FileFetcher(std::string url_) : url(std::move(url_)) {}

Task<void> FileFetcher::StartAsync(FetchProgress progress) {
    if (url.empty()) co_return;
    HttpRequest request;
    request.method = HttpMethod::Get;
    request.url = url;
    request.timeoutMs = timeoutMs;
    // Sharing the object's own cancellation with the request is what lets Cancel reach the
    // transfer.
    request.cancellation = cts;
    request.onDownloadProgress = ProgressOnMainThread(std::move(progress));
    HttpAwaiter transfer{std::move(request)};
    HttpResponse response = co_await transfer;
    if (response.Succeeded()) {
        responseData = ToBytes(response.body);
    } else {
        hasError = true;
        Log::Tagged("FileFetcher", "download failed: " + url + " status " + std::to_string(response.statusCode) +
                                       (response.HasTransportError() ? " " + response.errorText : std::string()));
    }
}

void FileFetcher::Cancel() { cts.Cancel(); }

} // namespace Korvo::Game
