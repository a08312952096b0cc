#pragma once
// Turns the bytes of a downloaded or cached image into a sprite, off the main thread. The one
// place where the web cache decodes pictures: it refuses bodies and pictures past the caps
// before and after reading them, so a hostile or broken origin cannot make the game hold a
// huge image.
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
// larger than kMaxSide on a side. The pixels are decoded before it returns. Any thread.
std::shared_ptr<const Quorlin::Platform::Sprite> DecodeCoverImage(const std::string& name, const std::string& bytes,
                                                                  std::string& error);

} // namespace Korvo::WebCache
