#pragma once
// An output device drains the mixer. A real device pulls buffers on its own callback thread and
// reports its sample position as the audio clock; the headless null device drains the mixer
// from the frame loop up to the virtual audio clock.
#include <cstddef>

namespace Quorlin::Platform {

class AudioMixer;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsStarted() const = 0;
    // The mixer this device plays.
    virtual AudioMixer& Mixer() = 0;
};

} // namespace Quorlin::Platform
