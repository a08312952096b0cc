/*
 * Runs HTTP transfers on libcurl, either blocking in the calling thread or on a thread of their
 * own. Perform drives a private multi handle in a loop, and the libcurl callbacks collect the
 * answer and the reasons for stopping in one Transfer, from which the final error kind is worked
 * out. PerformAsync wraps Perform in a thread and hands the response to the completion there. Two
 * process-wide counters, raised before the thread starts and lowered after the completion returns,
 * let others wait until transfers are done.
 */
#include "platform/net/HttpClient.h"

#include "platform/core/Log.h"
#include "platform/net/HttpCancellationState.h"

#include <curl/curl.h>

#include <condition_variable>
#include <mutex>
#include <string_view>
#include <thread>

namespace Quorlin::Platform {
namespace {

void EnsureCurlInitialised() {
    static std::once_flag once;
    // Transfers may start on several threads at once; call_once makes the later ones wait until
    // the first has finished the global set-up.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the libcurl callbacks of one transfer share.
struct Transfer {
    explicit Transfer(const HttpRequest& r) : request(r) {}
    const HttpRequest& request;
    HttpResponse response;
    bool cancelled = false;
    bool tooLarge = false;
    // The last reported progress; -1 differs from any real count, so the first useful report gets
    // through.
    curl_off_t lastDown = -1, lastDownTotal = -1, lastUp = -1, lastUpTotal = -1;
};

// Returning fewer bytes than were offered makes libcurl fail with CURLE_WRITE_ERROR, so the flag
// set beforehand is what tells Classify the real reason.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t length = size * count;
    if (t->request.cancellation.IsCancelled()) {
        t->cancelled = true;
        return 0; // makes libcurl stop with a write error
    }
    // Checked before appending, so the body never grows past the limit: with a limit of 100 and 90
    // bytes held, a chunk of 20 is refused whole.
    if (t->response.body.size() + length > t->request.maxResponseBytes) {
        t->tooLarge = true;
        return 0;
    }
    t->response.body.append(data, length);
    return length;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// libcurl passes one complete header line per call. Repeated names are kept as separate entries in
// order of arrival, and the split is at the first colon, so "X: a:b" gives "X" and "a:b". Lines
// without a name, such as the blank one that ends the headers, are skipped.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t length = size * count;
    std::string_view line = Trim(std::string_view(data, length));
    if (line.starts_with("HTTP/")) {
        // A new answer begins (after a redirect or an interim 1xx): keep only the last one's.
        t->response.headers.clear();
    } else if (auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
        t->response.headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                                         std::string(Trim(line.substr(colon + 1))));
    }
    return length;
}

// libcurl calls this often, also when nothing has moved, so a progress callback runs only when its
// numbers changed and at least one is above zero. The callbacks run on the thread that is inside
// Perform, and a non-zero return aborts the transfer.
int OnProgress(void* user, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow) {
    auto* t = static_cast<Transfer*>(user);
    if (t->request.cancellation.IsCancelled()) {
        t->cancelled = true;
        return 1;
    }
    if (t->request.onDownloadProgress && (downNow != t->lastDown || downTotal != t->lastDownTotal) &&
        (downNow > 0 || downTotal > 0)) {
        t->lastDown = downNow;
        t->lastDownTotal = downTotal;
        t->request.onDownloadProgress(static_cast<uint64_t>(downNow), static_cast<uint64_t>(downTotal));
    }
    if (t->request.onUploadProgress && (upNow != t->lastUp || upTotal != t->lastUpTotal) &&
        (upNow > 0 || upTotal > 0)) {
        t->lastUp = upNow;
        t->lastUpTotal = upTotal;
        t->request.onUploadProgress(static_cast<uint64_t>(upNow), static_cast<uint64_t>(upTotal));
    }
    return 0;
}

HttpErrorKind Classify(CURLcode code, const Transfer& t) {
    // Must come first: a cancel noticed in OnBody reaches here as a write error, and one noticed
    // in the loop leaves the code at CURLE_OK.
    if (t.cancelled) return HttpErrorKind::Cancelled;
    switch (code) {
    case CURLE_OK:
        return HttpErrorKind::None;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpErrorKind::Timeout;
    case CURLE_FILESIZE_EXCEEDED:
        return HttpErrorKind::TooLarge;
    case CURLE_WRITE_ERROR:
        // OnBody refuses data for two reasons; the cancel is already handled above, which leaves
        // the size limit.
        return t.tooLarge ? HttpErrorKind::TooLarge : HttpErrorKind::Connection;
    case CURLE_ABORTED_BY_CALLBACK:
        return HttpErrorKind::Cancelled;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_BAD_FUNCTION_ARGUMENT:
        return HttpErrorKind::Invalid;
    default:
        return HttpErrorKind::Connection;
    }
}

struct EasyDeleter {
    void operator()(CURL* e) const { curl_easy_cleanup(e); }
};
struct MultiDeleter {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

HttpResponse Failure(HttpErrorKind kind, std::string text) {
    HttpResponse r;
    r.error = kind;
    r.errorText = std::move(text);
    return r;
}

} // namespace

// Blocks until the transfer ends, and reports failures in the response's error field. An HTTP
// status such as 404 is no error here: the kind stays None and the caller has to look at
// statusCode.
HttpResponse HttpClient::Perform(const HttpRequest& request) {
    EnsureCurlInitialised();
    const auto& state = request.cancellation.Shared();
    if (state->cancelled.load()) {
        return Failure(HttpErrorKind::Cancelled, "transfer cancelled");
    }

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi) {
        return Failure(HttpErrorKind::Invalid, "could not create a transfer handle");
    }

    // Holds the request by reference and is itself handed to libcurl by address, so both must stay
    // in place until the transfer is over.
    Transfer t(request);
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    // Worker threads must not get signals for DNS time-outs.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
    if (request.timeoutMs > 0) {
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutMs));
    }
    if (request.maxResponseBytes > 0) {
        // Refuses early when the announced length is already too big.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxResponseBytes));
    }

    curl_slist* rawList = nullptr;
    for (const auto& [name, value] : request.headers) {
        rawList = curl_slist_append(rawList, (name + ": " + value).c_str());
    }
    if (request.method == HttpMethod::Post) {
        // Without this libcurl waits for a "100 Continue" before bodies over 1 KiB.
        rawList = curl_slist_append(rawList, "Expect:");
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // The explicit size lets the body contain zero bytes, where libcurl would otherwise
        // measure it with strlen.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        // libcurl keeps this pointer without copying, so the request body must not change or go
        // away during the transfer.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body.data());
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    // libcurl does not copy the header list either; this owner keeps it alive past the loop and
    // frees it on return.
    std::unique_ptr<curl_slist, SlistDeleter> headerList(rawList);
    if (rawList != nullptr) {
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, rawList);
    }

    CURLM* m = multi.get();
    curl_multi_add_handle(m, e);

    uint64_t waiterId = 0;
    {
        std::lock_guard lock(state->mutex);
        waiterId = state->nextWaiter++;
        // Registered before the loop first tests the flag. A cancel that came earlier is seen by
        // that test, and a later one wakes the poll, so none is lost in between.
        state->waiters.emplace(waiterId, [m] { curl_multi_wakeup(m); });
    }

    CURLcode result = CURLE_OK;
    bool multiFailed = false;
    for (;;) {
        // Tested on every round, since a wake-up only ends the poll and does not say why.
        if (state->cancelled.load()) {
            t.cancelled = true;
            break;
        }
        int running = 0;
        if (curl_multi_perform(m, &running) != CURLM_OK) {
            multiFailed = true;
            break;
        }
        // Nothing is running any more, whether it succeeded or failed; the outcome is read from
        // the message queue below.
        if (running == 0) {
            break;
        }
        // Woken early by a cancel; libcurl shortens the wait itself for its own timers.
        if (curl_multi_poll(m, nullptr, 0, 1000, nullptr) != CURLM_OK) {
            multiFailed = true;
            break;
        }
    }

    {
        // After this no Cancel() can touch the multi handle any more.
        std::lock_guard lock(state->mutex);
        state->waiters.erase(waiterId);
    }

    // A failed transfer does not make curl_multi_perform return an error; its code arrives only in
    // the DONE message.
    if (!t.cancelled && !multiFailed) {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) {
                result = msg->data.result;
            }
        }
    }
    // Stays 0 when no answer was received, for example after a failed connection.
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    // The easy handle has to leave the multi handle before either is cleaned up.
    curl_multi_remove_handle(m, e);

    HttpResponse response = std::move(t.response);
    response.statusCode = status;
    if (multiFailed) {
        response.error = HttpErrorKind::Connection;
        response.errorText = "transfer loop failed";
    } else {
        response.error = Classify(result, t);
        if (response.error == HttpErrorKind::Cancelled) {
            response.errorText = "transfer cancelled";
        } else if (response.error == HttpErrorKind::TooLarge) {
            response.errorText = "answer larger than " + std::to_string(request.maxResponseBytes) + " bytes";
        } else if (response.error != HttpErrorKind::None) {
            // The buffer holds the more precise text, but libcurl does not fill it for every
            // error.
            response.errorText = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(result);
        }
    }
    if (response.error != HttpErrorKind::None) {
        // A partial body must never be mistaken for the real thing.
        response.body.clear();
    }
    return response;
}

struct HttpTransfer::Impl {
    HttpCancellation cancellation;
    std::thread thread;
    // Lets several threads call Wait() on one transfer, as joining a thread twice is not allowed.
    std::mutex joinMutex;
};

namespace {

struct TransfersInFlight {
    std::mutex mutex;
    std::condition_variable idle;
    std::size_t count = 0;     // the transfers others wait for
    std::size_t longPolls = 0; // transfers held open by the server on purpose
};

TransfersInFlight& InFlightState() {
    static TransfersInFlight state;
    return state;
}

} // namespace

std::size_t HttpClient::InFlight(bool withLongPolls) {
    auto& s = InFlightState();
    std::lock_guard lock(s.mutex);
    return s.count + (withLongPolls ? s.longPolls : 0);
}

// Returns false if the time ran out first. With one long poll open and nothing else, it returns
// true at once without withLongPolls and waits for that poll with it.
bool HttpClient::WaitIdle(std::chrono::milliseconds timeout, bool withLongPolls) {
    auto& s = InFlightState();
    std::unique_lock lock(s.mutex);
    return s.idle.wait_for(lock, timeout, [&] { return s.count + (withLongPolls ? s.longPolls : 0) == 0; });
}

std::unique_ptr<HttpTransfer> HttpClient::PerformAsync(HttpRequest request, Completion done) {
    auto transfer = std::make_unique<HttpTransfer>(HttpTransfer::Key{});
    transfer->_impl = std::make_unique<HttpTransfer::Impl>();
    // Taken before the request is moved into the thread; the copy shares its state, so cancelling
    // here reaches the running transfer.
    transfer->_impl->cancellation = request.cancellation;
    const bool longPoll = request.longPoll;
    {
        auto& s = InFlightState();
        std::lock_guard lock(s.mutex);
        // Counted before the thread exists, so a WaitIdle() right after this call already waits
        // for it.
        ++(longPoll ? s.longPolls : s.count);
    }
    transfer->_impl->thread = std::thread([request = std::move(request), done = std::move(done), longPoll]() mutable {
        HttpResponse response = Perform(request);
        // Runs on the transfer's thread, also for failed and cancelled transfers. An exception
        // leaving the thread would end the program, so it is logged and dropped here.
        if (done) {
            try {
                done(std::move(response));
            } catch (const std::exception& ex) {
                Log::Error(std::string("HttpClient >> completion threw: ") + ex.what());
            } catch (...) {
                Log::Error("HttpClient >> completion threw");
            }
        }
        auto& s = InFlightState();
        std::lock_guard lock(s.mutex);
        // Lowered only after the completion has returned, so an idle client also means finished
        // completions. It must use the same counter that was raised above.
        --(longPoll ? s.longPolls : s.count);
        s.idle.notify_all();
    });
    return transfer;
}

HttpTransfer::HttpTransfer(Key) {}

// Blocks until the thread has ended, completion included, so what the completion refers to need
// only outlive this object. The completion must not destroy its own transfer, since a thread
// cannot join itself.
HttpTransfer::~HttpTransfer() {
    if (_impl) {
        Cancel();
        Wait();
    }
}

void HttpTransfer::Cancel() {
    // Cancels the shared state, so other transfers started with a copy of the same handle stop as
    // well.
    _impl->cancellation.Cancel();
}

void HttpTransfer::Wait() {
    std::lock_guard lock(_impl->joinMutex);
    // A second caller gets the mutex after the first join and finds nothing left to join.
    if (_impl->thread.joinable()) {
        _impl->thread.join();
    }
}

} // namespace Quorlin::Platform
