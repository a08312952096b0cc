#pragma once
// How loud the song is over time, in blocks of half a second: the RMS level in dB, mapped to
// 0 (the quiet end of the song, its 10th percentile) … 1 (its loud end, the 95th). Charts
// read it for density: busier where the music is louder.
#include <cstddef>
#include <vector>

#include "tools/analysis/FrameFeatures.h"

namespace Quorlin::Analysis {

struct LoudnessCurve {
    static constexpr double BlockMs = 500.0;

    std::vector<float> blocks; // 0..1
    double peakDb = -120.0;    // the loudest block, dBFS

    // The level at a time of the song (the nearest block; 0 outside the song).
    float At(double ms) const;

    static LoudnessCurve FromFeatures(const FrameFeatures& features);
};

} // namespace Quorlin::Analysis
