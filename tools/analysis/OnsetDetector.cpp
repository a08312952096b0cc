/*
 * Scans a curve once and keeps the frames that pass a local-maximum test, then a threshold test,
 * then a spacing test. The cheap comparison comes first, so the window statistics are worked out
 * only for candidates. The song's mean sets both the floor and the unit of strength.
 */
#include "tools/analysis/OnsetDetector.h"

#include <algorithm>
#include <numeric>

namespace Quorlin::Analysis {

std::vector<OnsetPeak> OnsetDetector::Detect(const std::vector<float>& flux, const OnsetParameters& params) {
    std::vector<OnsetPeak> peaks;
    const std::size_t n = flux.size();
    if (n == 0) return peaks;
    const double total = std::accumulate(flux.begin(), flux.end(), 0.0);
    const float mean = static_cast<float>(total / static_cast<double>(n));
    // A silent curve has no unit to divide by; written this way, the test also stops a mean that
    // is not a number.
    if (!(mean > 0.0f)) return peaks;
    std::vector<float> window;
    std::size_t lastFrame = 0;
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
        // The index is unsigned, so the radius is subtracted only when it fits.
        const std::size_t lo = i >= params.peakRadius ? i - params.peakRadius : 0;
        const std::size_t hi = std::min(n - 1, i + params.peakRadius);
        bool isPeak = true;
        for (std::size_t j = lo; j <= hi && isPeak; ++j) {
            // Ties go to the first frame of a plateau.
            if (flux[j] > flux[i] || (flux[j] == flux[i] && j < i)) isPeak = false;
        }
        if (!isPeak) continue;
        const std::size_t wlo = i >= params.medianRadius ? i - params.medianRadius : 0;
        const std::size_t whi = std::min(n - 1, i + params.medianRadius);
        // The median selection reorders its input, so it works on a copy. Near the song's ends the
        // window is shorter.
        window.assign(flux.begin() + static_cast<std::ptrdiff_t>(wlo),
                      flux.begin() + static_cast<std::ptrdiff_t>(whi) + 1);
        const double localSum = std::accumulate(window.begin(), window.end(), 0.0);
        const float localMean = static_cast<float>(localSum / static_cast<double>(window.size()));
        auto mid = window.begin() + static_cast<std::ptrdiff_t>(window.size() / 2);
        std::nth_element(window.begin(), mid, window.end());
        // With the defaults, a median of 1, a local mean of 2 and a song mean of 1 give 1 + 0.7 +
        // 0.15 = 1.85, so a flux of 4 has strength 2.15.
        const float threshold = params.medianWeight * *mid + params.meanWeight * localMean + params.floor * mean;
        if (flux[i] <= threshold) continue;
        if (any && i - lastFrame < params.minSpacing) {
            // Of two peaks too close together the higher one stays, and the spacing is then
            // counted from it.
            if (flux[i] > flux[lastFrame]) {
                peaks.back() = {i, (flux[i] - threshold) / mean};
                lastFrame = i;
            }
            continue;
        }
        peaks.push_back({i, (flux[i] - threshold) / mean});
        lastFrame = i;
        any = true;
    }
    return peaks;
}

} // namespace Quorlin::Analysis
