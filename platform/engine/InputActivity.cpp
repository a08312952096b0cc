/*
 * Records the frame number of the last press and compares it with the current frame, so the answer
 * lapses by itself when the frame count moves on.
 */
#include "platform/engine/InputActivity.h"

#include "platform/core/Time.h"

#include <atomic>

namespace Quorlin::Platform {

namespace {
std::atomic<int64_t> g_lastDown{-1};
} // namespace

void InputActivity::NoteDown() {
    g_lastDown = Time::FrameCount();
}

bool InputActivity::WentDownThisFrame() {
    return g_lastDown.load() == Time::FrameCount();
}

int64_t InputActivity::LastDownFrame() {
    return g_lastDown.load();
}

void InputActivity::Reset() {
    g_lastDown = -1;
}

} // namespace Quorlin::Platform
