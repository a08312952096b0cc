/*
 * Decides whether a period should be doubled, halved or kept, by comparing envelope strength on
 * the beat grid with strength halfway between its points. The choice tries the slower tempo first,
 * then the faster one, and each test lays a fresh grid through the same measuring routine. That
 * routine works in windows, finds the best phase in each and pools the sums, so windows with more
 * grid points weigh more.
 */
#include "tools/analysis/MetricalLevel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Quorlin::Analysis {
namespace {

// The strongest value within one frame of x: a grid point falls between frames.
double Near(const std::vector<float>& v, double x) {
    const auto i = static_cast<std::ptrdiff_t>(std::lround(x));
    double best = 0;
    // Frames outside the song are skipped, so a point at the very edge reads what neighbours it
    // has.
    for (std::ptrdiff_t j = i - 1; j <= i + 1; ++j) {
        if (j >= 0 && j < static_cast<std::ptrdiff_t>(v.size()))
            best = std::max(best, static_cast<double>(v[static_cast<std::size_t>(j)]));
    }
    return best;
}

// Takes a copy because the selection reorders it; the list must not be empty. A median period of
// 43 frames at 86 frames per second gives 120 BPM.
double MedianBpm(std::vector<float> periods, double frameRate) {
    auto mid = periods.begin() + static_cast<std::ptrdiff_t>(periods.size() / 2);
    std::nth_element(periods.begin(), mid, periods.end());
    return 60.0 * frameRate / std::max(1.0f, *mid);
}

} // namespace

GridContrast MetricalLevel::Measure(const std::vector<float>& placing, const std::vector<float>& band,
                                    const std::vector<float>& periodFrames, double scale, double frameRate) {
    GridContrast c;
    const std::size_t n = std::min({placing.size(), band.size(), periodFrames.size()});
    if (n == 0 || scale <= 0) return c;
    // Windows of about six seconds: short enough that the local period holds across one.
    const std::size_t window = std::max<std::size_t>(1, static_cast<std::size_t>(6.0 * frameRate));
    std::size_t points = 0;
    for (std::size_t from = 0; from < n; from += window) {
        const std::size_t to = std::min(n, from + window);
        // The period is read at the window's middle. The lower bound of 2 keeps the grid advancing
        // even for a zero period.
        const double period = std::max(2.0, static_cast<double>(periodFrames[(from + to) / 2]) * scale);
        if (static_cast<double>(to - from) < 2 * period) break;
        double bestPlace = -1, bestOn = 0, bestBetween = 0;
        std::size_t count = 0;
        // Tries the grid at each whole-frame offset within one period.
        for (double phase = 0; phase < period; phase += 1.0) {
            double place = 0, on = 0, between = 0;
            std::size_t k = 0;
            // The halfway point must also lie before the window's end, so both sums have the same
            // number of terms.
            for (double x = static_cast<double>(from) + phase; x + period / 2 < static_cast<double>(to); x += period) {
                place += Near(placing, x);
                on += Near(band, x);
                between += Near(band, x + period / 2);
                ++k;
            }
            // Only the placing envelope picks the phase; the measured band is reported there even
            // if it is stronger elsewhere. Starting from -1 lets phase 0 win when the envelope is
            // silent.
            if (place > bestPlace) {
                bestPlace = place;
                bestOn = on;
                bestBetween = between;
                count = k;
            }
        }
        c.on += bestOn;
        c.between += bestBetween;
        points += count;
    }
    // With no points both means stay 0 and the ratio reads 1, which passes none of the tests in
    // the choice below.
    if (points > 0) {
        c.on /= static_cast<double>(points);
        c.between /= static_cast<double>(points);
    }
    return c;
}

double MetricalLevel::Choose(const BandEnvelopes& bands, const std::vector<float>& periodFrames, double frameRate,
                             double minBpm, double maxBpm) {
    if (periodFrames.empty()) return 1.0;
    const double bpm = MedianBpm(periodFrames, frameRate);
    // A mean of 2.0 on the grid and 0.2 between gives 0.1, which counts as empty. The second
    // measure doubles the period and looks for high-band hits between the slower grid's points; a
    // strong one there keeps the tempo.
    if (bpm / 2 >= minBpm && Measure(bands.all, bands.all, periodFrames, 1.0, frameRate).Ratio() < EmptyBetween &&
        Measure(bands.all, bands.high, periodFrames, 2.0, frameRate).Ratio() < NoBackbeat) {
        return 2.0;
    }
    if (bpm * 2 <= maxBpm && Measure(bands.all, bands.low, periodFrames, 1.0, frameRate).Ratio() > KicksBetween) {
        return 0.5;
    }
    return 1.0;
}

} // namespace Quorlin::Analysis
