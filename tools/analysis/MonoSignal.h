#pragma once
// The song as the analysis reads it: one channel of float samples. Stereo is averaged, and
// rates of 32 kHz and up are halved (a pair average is enough of a low-pass for onsets, beats
// and pitch below 4 kHz, and halves every later step).
#include <cstdint>
#include <span>
#include <vector>

namespace Quorlin::Analysis {

struct MonoSignal {
    std::vector<float> samples; // -1 .. 1
    int sampleRate = 0;

    double Seconds() const { return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0; }
};

// interleaved: frames × channels 16-bit samples. Throws std::invalid_argument for a rate of 0
// or a channel count other than 1 or 2.
MonoSignal MixDown(std::span<const int16_t> interleaved, int sampleRate, int channels);

} // namespace Quorlin::Analysis
