#pragma once
// The clocks every part reads. A backend drives them: the headless backend from one virtual
// time (frame n: frame clock (float)(n / fps), audio clock n / fps), the SDL backend from real
// clocks and the audio device. Game code never reads an OS clock directly.
#include <cstdint>
#include <functional>
#include <optional>

namespace Quorlin::Platform {

class Time {
public:
    // Frame clock: seconds since start-up, fixed for the whole frame.
    static float FrameTime();
    // Seconds between the previous frame and this one.
    static float DeltaTime();
    // Number of the current frame (0 for the first).
    static int64_t FrameCount();
    // Audio clock in seconds (double), from the audio device.
    static double AudioTime();
    // Wall clock in milliseconds since 1970.
    static int64_t WallClockMs();

    // Backend side.
    static void SetFrame(int64_t frame, float frameTime, float deltaTime);
    static void SetAudioTimeSource(std::function<double()> source);
    static void SetWallClockSource(std::function<int64_t()> source);
    // Back to the defaults: frame 0, no audio source (audio clock 0), the OS wall clock.
    static void Reset();
};

} // namespace Quorlin::Platform
