#pragma once
// Onsets from a spectral-flux curve: a frame is an onset when its flux is the largest of its
// neighbourhood and stands above an adaptive threshold (the local median plus a share of the
// local mean), so a loud chorus and a quiet verse are both read against their own level.
#include <cstddef>
#include <vector>

namespace Quorlin::Analysis {

struct OnsetPeak {
    std::size_t frame = 0;
    float strength = 0; // flux above the threshold, in units of the song's mean flux
};

struct OnsetParameters {
    std::size_t medianRadius = 8; // frames each side for the threshold's median and mean
    float medianWeight = 1.0f;
    float meanWeight = 0.35f;   // of the local mean
    float floor = 0.15f;        // of the song's mean flux: nothing quieter is an onset
    std::size_t peakRadius = 3; // frames each side that a peak must top
    std::size_t minSpacing = 3; // frames between two onsets
};

class OnsetDetector {
public:
    static std::vector<OnsetPeak> Detect(const std::vector<float>& flux, const OnsetParameters& params = {});
};

} // namespace Quorlin::Analysis
