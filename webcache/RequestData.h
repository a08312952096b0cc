#pragma once
// A cached result: the decoded object (bytes, text, an image...), the size of the body it was
// made from, its estimated memory and its use count. Shared by the memory cache and every
// request that received it; a holder marks it in use with Ref() and lets go with UnRef(), and
// the memory cache never disposes data in use.
#include <any>
#include <cstdint>
#include <memory>

#include "webcache/CacheInfo.h"

namespace Korvo::WebCache {

class RequestData {
public:
    RequestData();

    Korvo::WebCache::CacheInfo CacheInfo;
    // Estimated memory of the result object; the body's size unless the request kind knows better.
    int64_t MemorySize = 0;

    bool Used() const { return _tick > 0; }
    int32_t UseCount() const { return _tick; }
    bool Locked() const { return CacheInfo.locked; }
    void SetLocked(bool locked) { CacheInfo.locked = locked; }
    int64_t Size() const { return _size; }
    float HitTime() const { return _hitTime; }
    const std::any& Data() const { return _data; }
    template <class T> const T* As() const { return std::any_cast<T>(&_data); }

    void SetData(std::any data, int64_t size);
    void Ref();
    void UnRef();
    void Refresh();
    // Lets go of the result object (a sprite's pixels go with the last holder of the sprite).
    void Dispose();

private:
    int32_t _tick = 0;
    int64_t _size = 0;
    float _hitTime = 0;
    std::any _data;
};

using RequestDataPtr = std::shared_ptr<RequestData>;

} // namespace Korvo::WebCache
