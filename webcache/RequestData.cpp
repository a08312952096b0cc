/*
 * Keeps a use count and a last-use time beside the result; Ref() also renews the time, and UnRef()
 * stops at zero, so a surplus release cannot make the count negative.
 */
#include "webcache/RequestData.h"

#include "platform/core/Time.h"

namespace Korvo::WebCache {

RequestData::RequestData() : _hitTime(Quorlin::Platform::Time::FrameTime()) {}

void RequestData::SetData(std::any data, int64_t size) {
    _data = std::move(data);
    _size = size;
    MemorySize = size;
}

void RequestData::Ref() {
    ++_tick;
    Refresh();
}

void RequestData::UnRef() {
    if (_tick > 0) --_tick;
}

void RequestData::Refresh() {
    _hitTime = Quorlin::Platform::Time::FrameTime();
}

void RequestData::Dispose() {
    _data.reset();
}

} // namespace Korvo::WebCache
