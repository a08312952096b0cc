#pragma once
// Synthetic PCM and MP3 fixtures, made at test time so no binary sample files are needed.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/audio/Mp3Encoder.h"

namespace Quorlin::Platform::Fixtures {

// `seconds` of interleaved PCM: channel 0 a sine of `leftHz`, channel 1 (if any) a sine of
// `rightHz` (0 Hz gives silence, which makes a swapped or smeared channel visible).
inline std::vector<int16_t> Sine(int rate, int channels, double seconds, double leftHz = 440.0, double rightHz = 0.0,
                                 double amplitude = 0.5) {
    const auto frames = static_cast<size_t>(seconds * rate);
    std::vector<int16_t> pcm(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        for (int c = 0; c < channels; ++c) {
            const double hz = c == 0 ? leftHz : rightHz;
            pcm[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                static_cast<int16_t>(std::lround(amplitude * 32767.0 * std::sin(2.0 * std::numbers::pi * hz * t)));
        }
    }
    return pcm;
}

inline std::vector<uint8_t> SineMp3(int rate, int channels, double seconds, double leftHz = 440.0,
                                    double rightHz = 0.0) {
    return Mp3Encoder::Encode(Sine(rate, channels, seconds, leftHz, rightHz), rate, channels);
}

// Root mean square of one channel of interleaved samples, in full-scale units.
inline double Rms(const std::vector<int16_t>& pcm, int channels, int channel) {
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = static_cast<size_t>(channel); i < pcm.size(); i += static_cast<size_t>(channels), ++n)
        sum += (pcm[i] / 32768.0) * (pcm[i] / 32768.0);
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

} // namespace Quorlin::Platform::Fixtures
