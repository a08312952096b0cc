#include "webcache/Transfer.h"

#include <algorithm>
#include <fstream>
#include <mutex>

#include "platform/core/WorkerPool.h"
#include "platform/net/HttpClient.h"
#include "webcache/CacherSettings.h"

namespace Korvo::WebCache {

using namespace Quorlin::Platform;

// Shared with the callbacks and pool jobs, so a job that outlives the Transfer still writes to
// live memory.
struct Transfer::State {
    std::atomic<bool> done{false};
    std::atomic<bool> aborted{false};
    std::atomic<float> progress{-1.0f};
    HttpCancellation cancellation;
    // Written once by the transfer's thread before `done`, read by the main thread after it.
    long status = 0;
    bool networkError = false;
    std::string error;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::any result;

    void Finish(const Decoder& decoder) {
        // File reads leave the status at 0, so 0 counts as success beside 200; the page sent with
        // a 404 is not decoded.
        if (decoder && !networkError && (status == 200 || status == 0) && !body.empty()) {
            std::string why;
            // An escaping exception would skip the store to `done` and leave the caller polling
            // forever.
            try {
                result = decoder(body, why);
            } catch (const std::exception& e) {
                result.reset();
                why = e.what();
            }
            // The error text is what marks a decode failure: the status may still be 200 and
            // networkError false.
            if (!result.has_value()) error = why.empty() ? "cannot decode the answer" : why;
        }
        // Must stay last: the release pairs with the acquire in IsDone(), so a reader that sees
        // true also sees the plain fields written before.
        done.store(true, std::memory_order_release);
    }
};

Transfer::Transfer(std::string url, std::string method, int timeoutSeconds, Decoder decoder)
    : _url(std::move(url)), _method(std::move(method)), _timeout(timeoutSeconds), _decoder(std::move(decoder)),
      _state(std::make_shared<State>()) {}

// A file read or a queued decode is not waited for; it finishes on its own share of the state.
Transfer::~Transfer() {
    // Cancels and joins the HTTP thread, so no callback outlives the transfer.
    if (_http) _state->cancellation.Cancel();
    _http.reset();
}

// Names compare without regard to case, so setting "content-type" after "Content-Type" replaces
// the value instead of adding a second header.
void Transfer::SetRequestHeader(const std::string& name, const std::string& value) {
    for (auto& [n, v] : _headers) {
        if (n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(),
                                                  [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
            v = value;
            return;
        }
    }
    _headers.emplace_back(name, value);
}

void Transfer::Send() {
    if (_sent) return;
    _sent = true;
    static constexpr std::string_view kFile = "file://";
    if (_url.compare(0, kFile.size(), kFile) == 0) {
        SendFile(_url.substr(kFile.size()));
        return;
    }
    HttpRequest request;
    request.method = _method == "POST" ? HttpMethod::Post : HttpMethod::Get;
    request.url = _url;
    for (const auto& [n, v] : _headers)
        request.SetHeader(n, v);
    request.body = _body;
    // Widened before multiplying, so a large number of seconds cannot overflow int; 10 becomes
    // 10000, zero or less becomes 0.
    request.timeoutMs = _timeout > 0 ? static_cast<int64_t>(_timeout) * 1000 : 0;
    request.cancellation = _state->cancellation;
    std::weak_ptr<State> weak = _state;
    request.onDownloadProgress = [weak](uint64_t now, uint64_t total) {
        // 512 of 2048 bytes stores 0.25; with a total of 0 the initial -1 stays.
        if (auto s = weak.lock(); s && total > 0)
            s->progress.store(static_cast<float>(std::min(1.0, static_cast<double>(now) / static_cast<double>(total))));
    };
    auto state = _state;
    Decoder decoder = _decoder;
    _http = HttpClient::PerformAsync(std::move(request), [state, decoder](HttpResponse response) {
        state->status = response.statusCode;
        state->networkError = response.HasTransportError();
        state->error = response.errorText;
        if (state->networkError && state->error.empty()) state->error = ToString(response.error);
        state->body = std::move(response.body);
        state->headers = std::move(response.headers);
        if (!state->networkError) state->progress.store(1.0f);
        if (!decoder) {
            state->Finish(decoder);
            return;
        }
        // Decoding is file work for the pool's long-lived threads, not for the transfer's own
        // short-lived one (the image library keeps per-thread state).
        WorkerPool::Instance().Submit([state, decoder] { state->Finish(decoder); });
    });
}

void Transfer::SendFile(const std::string& path) {
    auto state = _state;
    Decoder decoder = _decoder;
    WorkerPool::Instance().Submit([state, decoder, path] {
        try {
            // Checked once, before the file is opened; a later Abort() does not interrupt the
            // read.
            if (state->aborted.load()) {
                state->networkError = true;
                state->error = "Request aborted";
            } else {
                std::ifstream in(path, std::ios::binary);
                in.seekg(0, std::ios::end);
                const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
                if (!in || size < 0) {
                    state->networkError = true;
                    state->error = "Cannot read file " + path;
                } else if (size > CacherSettings::MaxFileSize) {
                    // Refused before the body is sized, so an oversized file costs no memory.
                    state->networkError = true;
                    state->error = "File too large " + path;
                } else {
                    in.seekg(0);
                    state->body.resize(static_cast<size_t>(size));
                    in.read(state->body.data(), size);
                    // A file that shrank since it was measured fails here, and the partial body is
                    // dropped.
                    if (!in) {
                        state->networkError = true;
                        state->error = "Cannot read file " + path;
                        state->body.clear();
                    } else {
                        state->progress.store(1.0f);
                    }
                }
            }
        } catch (const std::exception& e) {
            state->networkError = true;
            state->error = e.what();
            state->body.clear();
        }
        state->Finish(decoder);
    });
}

void Transfer::Abort() {
    // The flag reaches a file read still queued, the cancellation an HTTP request. Neither sets
    // `done`; that still comes from Finish().
    _state->aborted.store(true);
    _state->cancellation.Cancel();
}

bool Transfer::IsDone() const {
    return _state->done.load(std::memory_order_acquire);
}
float Transfer::DownloadProgress() const {
    return _state->progress.load();
}
long Transfer::Status() const {
    return IsDone() ? _state->status : 0;
}
bool Transfer::NetworkError() const {
    return IsDone() && _state->networkError;
}

const std::string& Transfer::Error() const {
    static const std::string none;
    return IsDone() ? _state->error : none;
}

// Before completion the caller gets an empty string, not the one another thread may be filling.
const std::string& Transfer::Body() const {
    static const std::string none;
    return IsDone() ? _state->body : none;
}

const std::any& Transfer::Result() const {
    static const std::any none;
    return IsDone() ? _state->result : none;
}

// The first match wins when a header is repeated.
std::optional<std::string> Transfer::ResponseHeader(const std::string& name) const {
    if (!IsDone()) return std::nullopt;
    for (const auto& [n, v] : _state->headers) {
        if (n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(),
                                                  [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
            return v;
    }
    return std::nullopt;
}

} // namespace Korvo::WebCache
