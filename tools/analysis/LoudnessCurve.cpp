/*
 * Groups frame levels into blocks, converts them to decibels and rescales them against the song's
 * own spread, so the curve is relative while the peak stays absolute.
 */
#include "tools/analysis/LoudnessCurve.h"

#include <algorithm>
#include <cmath>

namespace Quorlin::Analysis {

float LoudnessCurve::At(double ms) const {
    // Negative times must be turned away before the cast to an unsigned index.
    if (blocks.empty() || ms < 0) return 0.0f;
    const std::size_t i = static_cast<std::size_t>(ms / BlockMs);
    return i < blocks.size() ? blocks[i] : 0.0f;
}

LoudnessCurve LoudnessCurve::FromFeatures(const FrameFeatures& f) {
    LoudnessCurve curve;
    if (f.Frames() == 0) return curve;
    const std::size_t per = std::max<std::size_t>(1, static_cast<std::size_t>(f.frameRate * BlockMs / 1000.0));
    std::vector<double> db;
    for (std::size_t start = 0; start < f.Frames(); start += per) {
        double sq = 0;
        const std::size_t end = std::min(f.Frames(), start + per);
        for (std::size_t i = start; i < end; ++i)
            sq += static_cast<double>(f.rms[i]) * f.rms[i];
        const double rms = std::sqrt(sq / static_cast<double>(end - start));
        // The floor keeps the logarithm finite: digital silence becomes -120 dB.
        db.push_back(20.0 * std::log10(std::max(rms, 1e-6)));
    }
    std::vector<double> sorted = db;
    std::sort(sorted.begin(), sorted.end());
    // With 40 blocks these are sorted entries 4 and 38, so a few extreme blocks do not set the
    // scale.
    const double low = sorted[sorted.size() / 10];
    const double high = sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)];
    curve.peakDb = sorted.back();
    for (const double v : db) {
        // A song of even level has no spread to divide by, so its blocks all become 1.
        const double x = high > low ? (v - low) / (high - low) : 1.0;
        curve.blocks.push_back(static_cast<float>(std::clamp(x, 0.0, 1.0)));
    }
    return curve;
}

} // namespace Quorlin::Analysis
