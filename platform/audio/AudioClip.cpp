/*
 * Checks the sample layout when a clip is made and works out its playing time.
 */
#include "platform/audio/AudioClip.h"

#include <stdexcept>

namespace Quorlin::Platform {

AudioClip::AudioClip(std::vector<int16_t> samples, int sampleRate, int channels, std::string name)
    : _samples(std::move(samples)), _sampleRate(sampleRate), _channels(channels), _name(std::move(name)) {
    if (sampleRate <= 0) throw std::invalid_argument("AudioClip: sample rate must be positive");
    if (channels != 1 && channels != 2) throw std::invalid_argument("AudioClip: only mono and stereo clips");
    // Tests the member because the parameter has been moved from. Whole frames let the mixer read
    // two samples per stereo frame without passing the end.
    if (_samples.size() % static_cast<size_t>(channels) != 0)
        throw std::invalid_argument("AudioClip: sample count is not a whole number of frames");
}

float AudioClip::Length() const {
    // Counts frames, not samples: 264600 stereo samples are 132300 frames, 3 seconds at 44100 Hz.
    return static_cast<float>(static_cast<double>(Samples()) / _sampleRate);
}

} // namespace Quorlin::Platform
