#pragma once
// An image request: the body decoded into a sprite off the main thread (CoverImageDecoder).
// Its memory is estimated as a texture would take it: each side raised to a power of two, four
// bytes a pixel.
#include <memory>
#include <string>

#include "platform/engine/Sprite.h"
#include "webcache/Request.h"

namespace Korvo::WebCache {

class Texture2DRequest : public Request {
public:
    using SpritePtr = std::shared_ptr<const Quorlin::Platform::Sprite>;
    using RequestThumbnailEventHanlder = std::function<void(Request& request, const SpritePtr& texture)>;

    explicit Texture2DRequest(std::string url, std::string tag = {}, std::string method = "GET", bool readable = false)
        : Request(std::move(url), std::move(tag), std::move(method)), _readable(readable) {}

    std::any GetData(const Transfer& transfer) const override;
    Transfer::Decoder MakeDecoder() const override;
    void CalculateMemorySize() override;
    Ptr Load(bool memoryCache = true, bool diskCache = true, int timeout = 10, bool diskCacheAsResp = true) override;

    // A smaller image shown until this one arrives: `callback` gets it when it comes first.
    std::shared_ptr<Texture2DRequest> SetThumbnail(const std::string& url, RequestThumbnailEventHanlder callback,
                                                   std::string method = "GET");
    // The same, the thumbnail loaded at once (memory and disk, 10 s).
    Ptr LoadThumbnail(const std::string& url, RequestThumbnailEventHanlder callback, std::string method = "GET");

    // The decoded image of the result, or null.
    SpritePtr Texture() const;
    bool Readable() const { return _readable; }

    // 2^ceil(log2 h) x 2^ceil(log2 w) x 4.
    static int64_t TextureMemory(int width, int height);

private:
    std::shared_ptr<Texture2DRequest> _thumbRequest;
    RequestThumbnailEventHanlder _onloadThumbnail;
    bool _readable = false;
};

} // namespace Korvo::WebCache
