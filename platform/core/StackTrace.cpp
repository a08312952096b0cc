/*
 * Turns the calling thread's stack into text lines, innermost first, leaving out Capture's own
 * frame and the next `skip` frames.
 */
#include "platform/core/StackTrace.h"

#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace Quorlin::Platform {

std::vector<std::string> StackTrace::Capture(int skip, int maxFrames) {
    constexpr int kCap = 128;
    if (maxFrames <= 0) return {};
    if (maxFrames > kCap) maxFrames = kCap;
    void* frames[kCap + 1];
    // The extra frame is Capture itself: with skip 2 and maxFrames 10 it asks for 13 and starts at
    // index 3.
    const int wanted = maxFrames + skip + 1;
    // Limited to the buffer, so skip 2 with maxFrames 128 yields at most 126 lines.
    const int count = backtrace(frames, wanted > kCap + 1 ? kCap + 1 : wanted);
    const int first = skip + 1 < count ? skip + 1 : count;
    std::vector<std::string> lines;
    if (count <= first) return lines;
    // backtrace_symbols makes one malloc'd block; it is freed here.
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames + first, count - first), &std::free);
    for (int i = 0; i < count - first && static_cast<int>(lines.size()) < maxFrames; ++i) {
        // backtrace_symbols returns null when it cannot allocate; raw addresses are given instead.
        if (symbols) {
            lines.emplace_back(symbols.get()[i]);
        } else {
            char text[32];
            std::snprintf(text, sizeof text, "[%p]", frames[first + i]);
            lines.emplace_back(text);
        }
    }
    return lines;
}

} // namespace Quorlin::Platform
