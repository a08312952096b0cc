/*
 * Slides a window over the samples, takes each window's level and spectrum, and reduces the
 * spectrum to a few sums and a slice of low bins. The rises compare each frame with the one before
 * it, so frames must be processed in order. All the per-frame arrays share one index, which the
 * time conversion in the result also uses.
 */
#include "tools/analysis/FrameFeatures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/analysis/Fft.h"

namespace Quorlin::Analysis {

FrameFeatures SpectralAnalyzer::Compute(const MonoSignal& signal, const std::function<void(double)>& progress) {
    FrameFeatures f;
    const double rate = signal.sampleRate;
    f.frameRate = rate / static_cast<double>(Hop);
    f.firstFrameMs = 1000.0 * (static_cast<double>(WindowSize) / 2.0) / rate;
    // At 22050 Hz a bin is about 21.5 Hz wide, so the low band is bins 0 to 9 and the high band
    // starts at bin 92.
    f.binHz = rate / static_cast<double>(WindowSize);
    const std::size_t half = WindowSize / 2 + 1;
    const std::size_t lowTop = std::min(half, static_cast<std::size_t>(LowBandHz / f.binHz) + 1);
    const std::size_t highStart = std::min(half, static_cast<std::size_t>(HighBandHz / f.binHz));
    f.tonalBins = std::min(half, static_cast<std::size_t>(TonalTopHz / f.binHz) + 1);
    const std::size_t n = signal.samples.size();
    // Only whole windows count: 1024 to 1279 samples give one frame, 1280 give two, and fewer than
    // 1024 give none.
    const std::size_t frames = n >= WindowSize ? (n - WindowSize) / Hop + 1 : 0;
    f.flux.assign(frames, 0.0f);
    f.lowFlux.assign(frames, 0.0f);
    f.highFlux.assign(frames, 0.0f);
    f.rms.assign(frames, 0.0f);
    f.tonal.assign(frames * f.tonalBins, 0.0f);

    std::vector<float> window(WindowSize);
    for (std::size_t i = 0; i < WindowSize; ++i) {
        // A raised cosine that fades the window's edges, so that cutting the signal there spreads
        // less energy into other bins.
        window[i] = static_cast<float>(
            0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(WindowSize)));
    }
    const Fft fft(WindowSize);
    std::vector<float> re(WindowSize), im(WindowSize);
    std::vector<float> previous(half, 0.0f), current(half, 0.0f);
    // Log compression makes a rise from quiet count like a rise from loud: log(1 + C·|X|).
    constexpr float Compression = 100.0f;
    const float norm = 2.0f / static_cast<float>(WindowSize);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const float* x = signal.samples.data() + frame * Hop;
        double energy = 0;
        for (std::size_t i = 0; i < WindowSize; ++i) {
            re[i] = x[i] * window[i];
            im[i] = 0.0f;
            // The level uses the unwindowed samples, as the fade would lower it.
            energy += static_cast<double>(x[i]) * x[i];
        }
        f.rms[frame] = static_cast<float>(std::sqrt(energy / static_cast<double>(WindowSize)));
        fft.Forward(re.data(), im.data());
        float all = 0, low = 0, high = 0;
        float* tonal = f.tonal.data() + frame * f.tonalBins;
        for (std::size_t k = 0; k < half; ++k) {
            const float mag = std::sqrt(re[k] * re[k] + im[k] * im[k]) * norm;
            if (k < f.tonalBins) tonal[k] = mag;
            current[k] = std::log1p(Compression * mag);
            // The first frame has nothing to rise from; without this test it would show a false
            // onset.
            const float rise = frame > 0 ? std::max(0.0f, current[k] - previous[k]) : 0.0f;
            all += rise;
            if (k < lowTop) low += rise;
            if (k >= highStart) high += rise;
        }
        f.flux[frame] = all;
        f.lowFlux[frame] = low;
        f.highFlux[frame] = high;
        // The new spectrum becomes the reference, and the other buffer is fully overwritten in the
        // next frame.
        std::swap(previous, current);
        if (progress && frame % 2048 == 0) progress(static_cast<double>(frame) / static_cast<double>(frames));
    }
    return f;
}

} // namespace Quorlin::Analysis
