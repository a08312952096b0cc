/*
 * Holds the requested frame rate in one atomic; a request of zero or less restores kDefault.
 */
#include "platform/engine/FrameRate.h"

#include <atomic>

namespace Quorlin::Platform {

namespace {
std::atomic<int> target{FrameRate::kDefault};
} // namespace

void FrameRate::SetTarget(int fps) {
    target = fps > 0 ? fps : kDefault;
}
int FrameRate::Target() {
    return target;
}

} // namespace Quorlin::Platform
