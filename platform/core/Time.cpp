/*
 * Holds the single clock state behind Time's static calls. The frame values are stored by SetFrame
 * and only read back, while the audio and wall clocks ask their source at each call. Nothing here
 * locks, so a source must not be replaced while another thread, such as the timer thread, reads
 * the clock.
 */
#include "platform/core/Time.h"

#include <chrono>

namespace Quorlin::Platform {
namespace {

struct TimeState {
    int64_t frame = 0;
    float frameTime = 0.0f;
    float deltaTime = 0.0f;
    std::function<double()> audio;
    std::function<int64_t()> wall;
};

TimeState& State() {
    static TimeState s;
    return s;
}

} // namespace

float Time::FrameTime() { return State().frameTime; }
float Time::DeltaTime() { return State().deltaTime; }
int64_t Time::FrameCount() { return State().frame; }

double Time::AudioTime() {
    auto& s = State();
    return s.audio ? s.audio() : 0.0;
}

int64_t Time::WallClockMs() {
    auto& s = State();
    if (s.wall) return s.wall();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void Time::SetFrame(int64_t frame, float frameTime, float deltaTime) {
    auto& s = State();
    s.frame = frame;
    s.frameTime = frameTime;
    s.deltaTime = deltaTime;
}

void Time::SetAudioTimeSource(std::function<double()> source) { State().audio = std::move(source); }
void Time::SetWallClockSource(std::function<int64_t()> source) { State().wall = std::move(source); }

// Assigning a fresh state also drops both sources and whatever they captured.
void Time::Reset() { State() = TimeState{}; }

} // namespace Quorlin::Platform
