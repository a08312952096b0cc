/*
 * Holds a request's settings until Load() turns them into a full address and a cache key and hands
 * the request to the dispatcher, which reports back through OnProgress and OnCallback. Address and
 * key are computed only in Load(), so a query or key pattern set afterwards counts from the next
 * Load(). One flag, raised by Load() and lowered by OnCallback, keeps a request from being served
 * twice at once.
 */
#include "webcache/Request.h"

#include "webcache/WebCacher.h"

namespace Korvo::WebCache {

namespace {
// Shared by the constructor and Count(): ids start at 1 and the newest id equals the count. The
// integer is not atomic, so construct requests on one thread.
int64_t& Counter() {
    static int64_t srid = 0;
    return srid;
}
} // namespace

Request::Request(std::string url, std::string tag, std::string method)
    : _tag(std::move(tag)), _rid(++Counter()), _url(std::move(url)), _method(std::move(method)) {}

int64_t Request::Count() {
    return Counter();
}

Request::Ptr Request::SetKeyGeneratePatten(std::string patten) {
    _keyGeneratePatten = std::move(patten);
    return shared_from_this();
}
Request::Ptr Request::SetQuery(QueryList query) {
    _query = std::move(query);
    return shared_from_this();
}
Request::Ptr Request::SetHeader(QueryList header) {
    _header = std::move(header);
    return shared_from_this();
}
Request::Ptr Request::SetBody(std::string body) {
    _body = std::move(body);
    _hasBody = true;
    return shared_from_this();
}
Request::Ptr Request::SetCallback(RequestEventHanlder callback) {
    _callback = std::move(callback);
    return shared_from_this();
}
Request::Ptr Request::SetProgress(RequestProgressEventHanlder progress) {
    _progress = std::move(progress);
    return shared_from_this();
}

Request::Ptr Request::Load(bool memoryCache, bool diskCache, int timeout, bool diskCacheAsResp) {
    Ptr self = shared_from_this();
    if (_loading) return self;
    _loading = true;
    _timeout = timeout;
    _fullUrl = CacheKey::GetFullUrl(_url, _query);
    _key = CacheKey::GetKey(_fullUrl, _method, _keyGeneratePatten);
    _memoryCache = memoryCache;
    _diskCache = diskCache;
    _diskCacheAsResponse = diskCacheAsResp;
    WebCacher::Instance()->Request(self);
    return self;
}

Request::Ptr Request::Send(int timeout) {
    return Load(false, false, timeout, true);
}

void Request::Cancel() {
    if (WebCacher* cacher = WebCacher::Existing()) cacher->Stop(shared_from_this());
}

std::shared_ptr<Transfer> Request::CreateWebRequest(const std::string& url) const {
    return std::make_shared<Transfer>(url, _method, _timeout, MakeDecoder());
}

void Request::OnCallback(bool success, int64_t code, const std::string& error) {
    // Comes first so that the callback already sees the final memory estimate.
    CalculateMemorySize();
    // The callback may load this request again; it must find it no longer loading.
    _loading = false;
    // The callback may drop the last outside pointer to this request, so one is held until it
    // returns.
    Ptr keep = shared_from_this();
    if (_callback) _callback(*this, success, code, error);
}

void Request::OnProgress(float progress) {
    if (_progress) _progress(*this, progress);
}

std::any BytesRequest::GetData(const Transfer& transfer) const {
    if (transfer.Body().empty()) return {};
    return transfer.Body();
}

std::any TextRequest::GetData(const Transfer& transfer) const {
    if (transfer.Body().empty()) return {};
    return transfer.Body();
}

} // namespace Korvo::WebCache
