#pragma once
// One pass of short-time spectra over the song, keeping only what the later steps read, so a
// long song costs megabytes, not a full spectrogram:
//  - spectral flux (the summed rise of log-compressed magnitudes, half-wave rectified) over all
//    bins, over the low band (kick drums, bass) and over the high band (snares, hats);
//  - the linear magnitudes of the tonal band (up to about 2 kHz), where sustained notes and
//    their pitch are read;
//  - the RMS level of every frame.
#include <cstddef>
#include <functional>
#include <vector>

#include "tools/analysis/MonoSignal.h"

namespace Quorlin::Analysis {

struct FrameFeatures {
    double frameRate = 0;    // frames per second
    double firstFrameMs = 0; // time of frame 0 (its window's centre)
    double binHz = 0;        // width of one bin
    std::size_t tonalBins = 0;
    std::vector<float> flux, lowFlux, highFlux;
    std::vector<float> rms;
    std::vector<float> tonal; // frames × tonalBins

    std::size_t Frames() const { return flux.size(); }
    double FrameMs(double frame) const { return firstFrameMs + frame * 1000.0 / frameRate; }
    const float* TonalFrame(std::size_t frame) const { return tonal.data() + frame * tonalBins; }
};

class SpectralAnalyzer {
public:
    static constexpr std::size_t WindowSize = 1024;
    static constexpr std::size_t Hop = 256;
    static constexpr double LowBandHz = 200.0;
    static constexpr double HighBandHz = 2000.0;
    static constexpr double TonalTopHz = 2000.0;

    // progress(fraction) is called now and then with the share of frames done.
    static FrameFeatures Compute(const MonoSignal& signal, const std::function<void(double)>& progress = {});
};

} // namespace Quorlin::Analysis
