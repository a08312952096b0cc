/*
 * Refuses an empty body with its own error text, then hands the bytes to the platform decoder
 * under the cover caps; the decoder's result and error text reach the caller unchanged.
 */
#include "webcache/CoverImageDecoder.h"

#include "platform/engine/ImageBytes.h"

namespace Korvo::WebCache {

std::shared_ptr<const Quorlin::Platform::Sprite> DecodeCoverImage(const std::string& name, const std::string& bytes,
                                                                  std::string& error) {
    if (bytes.empty()) {
        error = "empty image";
        return nullptr;
    }
    Quorlin::Platform::ImageLimits limits;
    limits.maxBytes = static_cast<size_t>(CoverImageLimits::kMaxBytes);
    limits.maxSide = CoverImageLimits::kMaxSide;
    return Quorlin::Platform::DecodeImageBytes(name, bytes, limits, error);
}

} // namespace Korvo::WebCache
