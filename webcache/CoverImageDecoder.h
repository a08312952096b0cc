#pragma once
// Turns the bytes of a downloaded or cached cover into a sprite, off the main thread, with the
// caps covers get: a hostile or broken origin cannot make the game hold a huge image.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Sprite.h"

namespace Korvo::WebCache {

struct CoverImageLimits {
    static constexpr int kMaxSide = 2048;
    static constexpr int64_t kMaxBytes = 16ll * 1024 * 1024;
};

// Null with the reason in `error` when the bytes are no PNG or JPEG, too many, or the picture is
// larger than kMaxSide on a side (refused from its header, before decoding). Any thread.
std::shared_ptr<const Quorlin::Platform::Sprite> DecodeCoverImage(const std::string& name, const std::string& bytes,
                                                                  std::string& error);

} // namespace Korvo::WebCache
