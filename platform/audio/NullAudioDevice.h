#pragma once
// The headless device: no sound, but the mixer is consumed exactly as a device would consume it,
// so sources advance, finish and report their positions as they would with a sound card.
//
// Its audio clock is the virtual one (Time::AudioTime(), which the headless backend sets to
// n / fps on frame n). Every frame, before game code runs (the frame loop's Timers phase), it
// mixes every frame a device would have played up to that time and hands the samples to an
// optional tap (tests, the spectrum display), then drops them.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/core/FrameLoop.h"

namespace Quorlin::Platform {

class NullAudioDevice : public AudioDevice {
public:
    using Clock = std::function<double()>;
    using Tap = std::function<void(std::span<const float>)>;

    // `clock` defaults to Time::AudioTime.
    explicit NullAudioDevice(AudioMixer& mixer, Clock clock = {});
    ~NullAudioDevice() override;

    // Start registers the per-frame drain with the frame loop; Stop removes it.
    void Start() override;
    void Stop() override;
    bool IsStarted() const override { return _handle != 0; }
    AudioMixer& Mixer() override { return _mixer; }

    // Mixes up to the clock's current time (what the per-frame call does).
    void Pump();
    // Mixes up to `audioTime`; a time not after what was already consumed does nothing, since
    // a device cannot un-play samples.
    void PumpTo(double audioTime);

    void SetTap(Tap tap) { _tap = std::move(tap); }

private:
    AudioMixer& _mixer;
    Clock _clock;
    Tap _tap;
    std::vector<float> _buffer;
    FrameLoop::Handle _handle = 0;
};

} // namespace Quorlin::Platform
