#pragma once
// A request of the web cache: what to load (address, method, query, headers, body), how (the
// memory and disk caches, the time-out, whether the answer's Cache-Control decides disk
// writes) and who to tell. Made with std::make_shared (the dispatcher holds requests while they
// are served), configured in a fluent style and started with Load(); the completion callback
// runs on the main thread. The result (`Data`) is shared with the memory cache: a caller that
// keeps it calls Data->Ref() and later Data->UnRef().
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "webcache/CacheKey.h"
#include "webcache/RequestData.h"
#include "webcache/Transfer.h"

namespace Korvo::WebCache {

enum class ESourceType { None = 0, Origin = 1, Disk = 2, Memory = 3 };

class Request : public std::enable_shared_from_this<Request> {
public:
    using Ptr = std::shared_ptr<Request>;
    using RequestEventHanlder =
        std::function<void(Request& request, bool success, int64_t code, const std::string& error)>;
    using RequestProgressEventHanlder = std::function<void(Request& request, float progress)>;

    static constexpr const char* ERR_CANCELED = "Request aborted";
    static constexpr const char* ERR_INVALID_URL = "Invalid url";
    static constexpr const char* KEY_PATTEN_DEFAULT = CacheKey::KEY_PATTEN_DEFAULT;
    static constexpr const char* KEY_PATTEN_WITHOUT_QUERY = CacheKey::KEY_PATTEN_WITHOUT_QUERY;

    Request(std::string url, std::string tag, std::string method);
    virtual ~Request() = default;
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    RequestDataPtr Data;

    int Timeout() const { return _timeout; }
    bool Loading() const { return _loading; }
    const std::string& Tag() const { return _tag; }
    bool MemoryCache() const { return _memoryCache; }
    bool DiskCache() const { return _diskCache; }
    bool DiskCacheAsResponse() const { return _diskCacheAsResponse; }
    ESourceType SourceType() const { return _sourceType; }
    const std::string& ResponseRaw() const { return _responseRaw; }
    int64_t RequestID() const { return _rid; }
    const QueryList& Query() const { return _query; }
    const QueryList& Header() const { return _header; }
    const std::string& FullUrl() const { return _fullUrl; }
    const std::string& Key() const { return _key; }
    const std::string& Url() const { return _url; }
    const std::string& Method() const { return _method; }
    const std::string& Body() const { return _body; }
    bool HasBody() const { return _hasBody; }
    const std::string& KeyGeneratePatten() const { return _keyGeneratePatten; }

    Ptr SetKeyGeneratePatten(std::string patten);
    Ptr SetQuery(QueryList query);
    Ptr SetHeader(QueryList header);
    Ptr SetBody(std::string body);
    Ptr SetCallback(RequestEventHanlder callback);
    Ptr SetProgress(RequestProgressEventHanlder progress);

    // Serves the request through the dispatcher; a request already loading is left as it is.
    virtual Ptr Load(bool memoryCache = true, bool diskCache = true, int timeout = 10, bool diskCacheAsResp = true);
    // From the origin, past both caches.
    Ptr Send(int timeout = 10);
    void Cancel();

    // The result object of a finished transfer (the kind's own: bytes, text, an image).
    virtual std::any GetData(const Transfer& transfer) const = 0;
    // How this kind's transfers decode their body, off the main thread (none: kept as bytes).
    virtual Transfer::Decoder MakeDecoder() const { return {}; }
    virtual std::shared_ptr<Transfer> CreateWebRequest(const std::string& url) const;
    virtual void CalculateMemorySize() {}

    // The dispatcher's side.
    void OnCallback(bool success, int64_t code, const std::string& error);
    void OnProgress(float progress);
    void SetSourceType(ESourceType type) { _sourceType = type; }
    void SetResponseRaw(std::string raw) { _responseRaw = std::move(raw); }

    // Requests made in this process so far.
    static int64_t Count();

protected:
    int _timeout = 10;
    bool _loading = false;
    std::string _tag;
    bool _memoryCache = true;
    bool _diskCache = true;
    bool _diskCacheAsResponse = true;
    ESourceType _sourceType = ESourceType::None;
    std::string _responseRaw;
    RequestEventHanlder _callback;
    RequestProgressEventHanlder _progress;
    int64_t _rid = 0;
    QueryList _query;
    QueryList _header;
    std::string _fullUrl;
    std::string _key;
    std::string _url;
    std::string _method = "GET";
    std::string _body;
    bool _hasBody = false;
    std::string _keyGeneratePatten = KEY_PATTEN_DEFAULT;
};

// The body as it came.
class BytesRequest : public Request {
public:
    explicit BytesRequest(std::string url, std::string tag = {}, std::string method = "GET")
        : Request(std::move(url), std::move(tag), std::move(method)) {}
    std::any GetData(const Transfer& transfer) const override;
    const std::string* Bytes() const { return Data ? Data->As<std::string>() : nullptr; }
};

// The body as text. Only UTF-8 is known; other encodings read the bytes unchanged.
class TextRequest : public Request {
public:
    explicit TextRequest(std::string url, std::string tag = {}, std::string method = "GET", std::string encoding = {})
        : Request(std::move(url), std::move(tag), std::move(method)), _encodeing(std::move(encoding)) {}
    std::any GetData(const Transfer& transfer) const override;
    const std::string* Text() const { return Data ? Data->As<std::string>() : nullptr; }
    const std::string& Encoding() const { return _encodeing; }

private:
    std::string _encodeing;
};

} // namespace Korvo::WebCache
