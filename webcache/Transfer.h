#pragma once
// One frame-stepped transfer of the web cache: an HTTP(S) request on the platform's HTTP
// client, or a read of one of the disk cache's own files on the worker pool. It is started with
// Send(), polled once per frame from the main thread (IsDone, DownloadProgress) and read once
// done. The request kind's decoder (an image decoder, say) runs on the worker pool after the
// body has arrived, so nothing is decoded on the main thread.
//
// File transfers are made only by the disk cacher for its own files ("file://" + the cache
// path); addresses from outside never reach them (Utils::CheckUrl).
#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Quorlin::Platform {
class HttpTransfer;
}

namespace Korvo::WebCache {

class Transfer {
public:
    // Makes the result object from a body; sets `error` (and returns nothing) when it cannot.
    using Decoder = std::function<std::any(const std::string& body, std::string& error)>;

    Transfer(std::string url, std::string method, int timeoutSeconds, Decoder decoder);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    void SetRequestHeader(const std::string& name, const std::string& value);
    void SetBody(std::string body) { _body = std::move(body); }

    void Send();
    void Abort();

    const std::string& Url() const { return _url; }
    const std::string& Method() const { return _method; }
    int Timeout() const { return _timeout; }
    bool Sent() const { return _sent; }
    const std::vector<std::pair<std::string, std::string>>& RequestHeaders() const { return _headers; }

    // Main thread, any time.
    bool IsDone() const;
    // 0..1 of the body, or -1 while the size is unknown.
    float DownloadProgress() const;

    // Once done.
    long Status() const;
    // A transport failure (no answer, time-out, abort, an unreadable file).
    bool NetworkError() const;
    const std::string& Error() const;
    const std::string& Body() const;
    std::optional<std::string> ResponseHeader(const std::string& name) const;
    // The decoder's result; empty without a decoder, for a body-less answer or a decode failure.
    const std::any& Result() const;

    struct State;

private:
    void SendFile(const std::string& path);

    std::string _url;
    std::string _method;
    int _timeout;
    Decoder _decoder;
    std::vector<std::pair<std::string, std::string>> _headers;
    std::string _body;
    bool _sent = false;
    std::shared_ptr<State> _state;
    std::unique_ptr<Quorlin::Platform::HttpTransfer> _http;
};

} // namespace Korvo::WebCache
