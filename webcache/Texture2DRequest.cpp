/*
 * Turns a downloaded body into a sprite and can show a smaller image first. MakeDecoder supplies
 * the function the transfer runs off the main thread, GetData takes its result, and Texture()
 * reads it back from the shared Data. A thumbnail is a second request owned by this one; it has to
 * be set before Load() for Load() to start it.
 */
#include "webcache/Texture2DRequest.h"

#include "platform/core/Log.h"
#include "webcache/CoverImageDecoder.h"
#include "webcache/Utils.h"
#include "webcache/WebCacher.h"

namespace Korvo::WebCache {

std::any Texture2DRequest::GetData(const Transfer& transfer) const {
    const std::any& result = transfer.Result();
    if (std::any_cast<SpritePtr>(&result) == nullptr) return {};
    return result;
}

Transfer::Decoder Texture2DRequest::MakeDecoder() const {
    // Copied into the lambda, which may run after this request is gone. The key is empty until
    // Load() has computed it, hence the address as fallback.
    const std::string name = "webcache/" + (_key.empty() ? _url : _key);
    return [name](const std::string& body, std::string& error) -> std::any {
        SpritePtr sprite = DecodeCoverImage(name, body, error);
        // An any holding a null pointer would still have a value and pass for a decoded image.
        if (!sprite) return {};
        return sprite;
    };
}

Texture2DRequest::SpritePtr Texture2DRequest::Texture() const {
    if (!Data) return nullptr;
    const SpritePtr* sprite = Data->As<SpritePtr>();
    return sprite ? *sprite : nullptr;
}

// 300 x 200 gives 512 x 256 x 4 = 524288 bytes; a side of 0 or less counts as 1.
int64_t Texture2DRequest::TextureMemory(int width, int height) {
    auto pow2 = [](int v) {
        int64_t p = 1;
        while (p < v)
            p <<= 1;
        return p;
    };
    return pow2(height) * pow2(width) * 4;
}

void Texture2DRequest::CalculateMemorySize() {
    if (SpritePtr sprite = Texture()) Data->MemorySize = TextureMemory(sprite->Width(), sprite->Height());
}

std::shared_ptr<Texture2DRequest>
Texture2DRequest::SetThumbnail(const std::string& url, RequestThumbnailEventHanlder callback, std::string method) {
    _onloadThumbnail = std::move(callback);
    if (!Utils::CheckUrl(url)) {
        Quorlin::Platform::Log::Debug("invaild url:" + url);
        return nullptr;
    }
    _thumbRequest = std::make_shared<Texture2DRequest>(url, method, "GET", false);
    // Weak, because this request owns the thumbnail and a strong pointer in its callback would
    // keep both alive.
    std::weak_ptr<Request> weakSelf = shared_from_this();
    _thumbRequest->SetCallback([weakSelf](Request& thumb, bool, int64_t, const std::string&) {
        auto self = std::static_pointer_cast<Texture2DRequest>(weakSelf.lock());
        if (!self || self->Data) return;
        const SpritePtr image = static_cast<Texture2DRequest&>(thumb).Texture();
        if (image && self->_onloadThumbnail) self->_onloadThumbnail(*self, image);
    });
    return _thumbRequest;
}

Request::Ptr Texture2DRequest::LoadThumbnail(const std::string& url, RequestThumbnailEventHanlder callback,
                                             std::string method) {
    if (auto thumb = SetThumbnail(url, std::move(callback), std::move(method))) thumb->Load(true, true, 10, true);
    return shared_from_this();
}

Request::Ptr Texture2DRequest::Load(bool memoryCache, bool diskCache, int timeout, bool diskCacheAsResp) {
    if (_thumbRequest && !_loading) {
        // _key is still unset or stale here, as Request::Load computes it later, so the same key
        // is worked out in advance.
        const std::string key = CacheKey::GetKey(CacheKey::GetFullUrl(_url, _query), _method, _keyGeneratePatten);
        WebCacher* cacher = WebCacher::Instance();
        if (!cacher->GetMemoryCacher().HasKey(key)) _thumbRequest->Load(memoryCache, diskCache, timeout, diskCache);
    }
    return Request::Load(memoryCache, diskCache, timeout, diskCacheAsResp);
}

} // namespace Korvo::WebCache
