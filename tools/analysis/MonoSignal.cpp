/*
 * Sums neighbouring samples across channels and time into single floats, one group per output
 * sample.
 */
#include "tools/analysis/MonoSignal.h"

#include <stdexcept>

namespace Quorlin::Analysis {

MonoSignal MixDown(std::span<const int16_t> interleaved, int sampleRate, int channels) {
    if (sampleRate <= 0 || (channels != 1 && channels != 2)) {
        throw std::invalid_argument("audio must be mono or stereo at a positive rate");
    }
    const int decimate = sampleRate >= 32000 ? 2 : 1;
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    // For stereo at 44100 Hz a group is four values, two frames of two channels, and the output
    // rate is 22050.
    const std::size_t step = static_cast<std::size_t>(channels * decimate);
    MonoSignal out;
    out.sampleRate = sampleRate / decimate;
    out.samples.reserve(frames / static_cast<std::size_t>(decimate));
    // Divides by the group size as well, so four samples of -32768 give exactly -1.
    const float scale = 1.0f / (32768.0f * static_cast<float>(channels * decimate));
    // An incomplete group at the end is dropped.
    for (std::size_t i = 0; i + step <= interleaved.size(); i += step) {
        int32_t sum = 0;
        for (std::size_t j = 0; j < step; ++j)
            sum += interleaved[i + j];
        out.samples.push_back(static_cast<float>(sum) * scale);
    }
    return out;
}

} // namespace Quorlin::Analysis
