#pragma once
// The process's mixer drained by a null device on the headless backend's virtual time, keeping
// the loudest sample it took since it was last cleared. The mixer has run through earlier tests:
// the device plays on from where its clock stands.
#include <algorithm>
#include <cmath>
#include <memory>
#include <span>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/core/Time.h"

namespace Korvo::Game::Testing {

class MixerListener {
public:
    MixerListener() {
        namespace P = Quorlin::Platform;
        const double start = P::AudioMixer::Default().ClockSeconds();
        _device = std::make_unique<P::NullAudioDevice>(P::AudioMixer::Default(),
                                                       [start] { return start + P::Time::AudioTime(); });
        _device->SetTap([this](std::span<const float> s) {
            for (float v : s)
                _loudest = std::max(_loudest, std::abs(v));
        });
        _device->Start();
    }
    ~MixerListener() { _device->Stop(); }
    MixerListener(const MixerListener&) = delete;
    MixerListener& operator=(const MixerListener&) = delete;

    float Loudest() const { return _loudest; }
    void Clear() { _loudest = 0; }

private:
    float _loudest = 0;
    std::unique_ptr<Quorlin::Platform::NullAudioDevice> _device;
};

} // namespace Korvo::Game::Testing
