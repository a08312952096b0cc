/*
 * Turns a flux curve into a normalised onset envelope, then finds the spacing in frames at which
 * that envelope best repeats itself. Estimate scores lags over the whole envelope to get candidate
 * tempos and one global period, then rescores the lags near that period in short windows and
 * interpolates between the window centres, so that every frame gets a period of its own. The
 * search works in lags, with BPM as 60 * frameRate / lag. The metrical level is applied last, to
 * the finished periods.
 */
#include "tools/analysis/TempoEstimator.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "tools/analysis/MetricalLevel.h"

namespace Quorlin::Analysis {
namespace {

// Autocorrelation of env[from, to) at every lag in [minLag, maxLag] (normalised per overlap).
std::vector<double> Autocorrelation(const std::vector<float>& env, std::size_t from, std::size_t to,
                                    std::size_t maxLag) {
    // Lag 0 stays 0, and so does a lag too long to overlap within the range, so callers can index
    // up to maxLag without a length check.
    std::vector<double> acf(maxLag + 1, 0.0);
    for (std::size_t lag = 1; lag <= maxLag && from + lag < to; ++lag) {
        double sum = 0;
        for (std::size_t t = from; t + lag < to; ++t)
            sum += static_cast<double>(env[t]) * env[t + lag];
        // Long lags have fewer products; dividing by their number keeps them comparable with short
        // lags.
        acf[lag] = sum / static_cast<double>(to - from - lag);
    }
    return acf;
}

// Linear interpolation: At(v, 2.25) is 0.75 * v[2] + 0.25 * v[3]. Positions outside the vector
// read as 0, so a doubled lag past the end adds nothing to a score.
double At(const std::vector<double>& v, double x) {
    if (x < 0) return 0;
    const std::size_t i = static_cast<std::size_t>(x);
    if (i + 1 >= v.size()) return i < v.size() ? v[i] : 0.0;
    const double frac = x - static_cast<double>(i);
    return v[i] * (1 - frac) + v[i + 1] * frac;
}

// A period also repeats at twice its length; counting that favours the true beat over its
// off-beat half.
double PeriodScore(const std::vector<double>& acf, std::size_t lag) {
    return acf[lag] + 0.5 * At(acf, 2.0 * static_cast<double>(lag));
}

// A bell curve over the ratio, 1 at the centre and equal for half and double. With centre 130 and
// width 0.5, 65 BPM gives o = -2 and a weight of exp(-2), about 0.14. Only the ratio counts, so
// Estimate can also pass lags in place of BPM.
double Prefer(double bpm, double centre, double octaves) {
    const double o = std::log2(bpm / centre) / octaves;
    return std::exp(-0.5 * o * o);
}

// Sub-frame position of the peak at i by a parabola through its neighbours.
double Refine(const std::vector<double>& score, std::size_t i) {
    if (i == 0 || i + 1 >= score.size()) return static_cast<double>(i);
    const double a = score[i - 1], b = score[i], c = score[i + 1];
    const double d = a - 2 * b + c;
    // Without downward curvature there is no peak to fit, and d = 0 would divide by zero. For a =
    // 1, b = 3, c = 2, d is -3 and the shift about +0.17, towards the larger neighbour.
    if (d >= 0) return static_cast<double>(i);
    return static_cast<double>(i) + std::clamp(0.5 * (a - c) / d, -0.5, 0.5);
}

} // namespace

std::vector<float> OnsetEnvelope(const std::vector<float>& flux, double frameRate) {
    const std::size_t n = flux.size();
    std::vector<float> env(n, 0.0f);
    if (n == 0) return env;
    // Running mean over about 0.4 s through a prefix sum.
    const std::size_t radius = std::max<std::size_t>(1, static_cast<std::size_t>(0.2 * frameRate));
    std::vector<double> prefix(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        prefix[i + 1] = prefix[i] + flux[i];
    double sq = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // The window is cut short at both ends of the song, so the mean divides by hi - lo, the
        // frames really covered.
        const std::size_t lo = i >= radius ? i - radius : 0;
        const std::size_t hi = std::min(n, i + radius + 1);
        const double mean = (prefix[hi] - prefix[lo]) / static_cast<double>(hi - lo);
        env[i] = static_cast<float>(std::max(0.0, flux[i] - mean));
        sq += static_cast<double>(env[i]) * env[i];
    }
    // Root mean square of the clipped envelope; a silent flux gives 0 and keeps its zeros instead
    // of being divided by 0.
    const double deviation = std::sqrt(sq / static_cast<double>(n));
    if (deviation > 0) {
        for (float& v : env)
            v = static_cast<float>(v / deviation);
    }
    return env;
}

TempoEstimate TempoEstimator::Estimate(const std::vector<float>& envelope, double frameRate,
                                       const std::vector<float>& lowEnvelope, const std::vector<float>& highEnvelope) {
    TempoEstimate est;
    const std::size_t n = envelope.size();
    // At 100 frames per second the lags run from 25 to 100, and at least 202 frames are needed so
    // that twice the longest lag, plus one for interpolation, still overlaps. Below 4 frames per
    // second minLag is 0 and nothing is estimated.
    const std::size_t minLag = static_cast<std::size_t>(std::floor(60.0 * frameRate / MaxBpm));
    const std::size_t maxLag = static_cast<std::size_t>(std::ceil(60.0 * frameRate / MinBpm));
    if (n < 2 * maxLag + 2 || minLag < 1) return est;

    const std::vector<double> acf = Autocorrelation(envelope, 0, n, 2 * maxLag + 1);
    std::vector<double> score(maxLag + 2, 0.0);
    for (std::size_t lag = minLag; lag <= maxLag; ++lag) {
        score[lag] = PeriodScore(acf, lag) * Prefer(60.0 * frameRate / static_cast<double>(lag), PreferredBpm, 0.5);
    }
    std::vector<std::pair<double, double>> peaks; // (score, lag)
    for (std::size_t lag = minLag + 1; lag < maxLag; ++lag) {
        // The uneven comparison (>= on the left, > on the right) counts a flat top once, at its
        // last lag.
        if (score[lag] > 0 && score[lag] >= score[lag - 1] && score[lag] > score[lag + 1]) {
            peaks.emplace_back(score[lag], Refine(score, lag));
        }
    }
    if (peaks.empty()) return est;
    std::sort(peaks.begin(), peaks.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = 0; i < peaks.size() && i < 5; ++i) {
        est.candidates.push_back({60.0 * frameRate / peaks[i].second, peaks[i].first / peaks[0].first});
    }

    // Local periods: windows of about 12 s every 3 s, searched within a fifth of an octave
    // around the global period (wider jumps are more often a wrong metrical level than a
    // real change of tempo).
    const double global = peaks[0].second;
    const std::size_t window = std::min(n, static_cast<std::size_t>(12.0 * frameRate));
    const std::size_t hop = std::max<std::size_t>(1, static_cast<std::size_t>(3.0 * frameRate));
    const std::size_t lo = std::max(minLag, static_cast<std::size_t>(global * 0.75));
    const std::size_t hi = std::min(maxLag, static_cast<std::size_t>(global * 1.33) + 1);
    std::vector<double> centres, periods;
    for (std::size_t start = 0;; start += hop) {
        // The last window is pulled back to end on the final frame, so the centres stay strictly
        // ascending and the interpolation below never divides by zero.
        const std::size_t from = std::min(start, n - window);
        const std::vector<double> local = Autocorrelation(envelope, from, from + window, 2 * hi + 1);
        std::vector<double> s(hi + 2, 0.0);
        std::size_t best = 0;
        for (std::size_t lag = lo; lag <= hi; ++lag) {
            s[lag] = PeriodScore(local, lag) * Prefer(static_cast<double>(lag), global, 0.2);
            // 0 can mean "none yet" because lo is at least minLag, which is at least 1.
            if (best == 0 || s[lag] > s[best]) best = lag;
        }
        centres.push_back(static_cast<double>(from) + static_cast<double>(window) / 2.0);
        // A window with no positive score, such as a silent passage, falls back to the global
        // period.
        periods.push_back(best > 0 && s[best] > 0 ? Refine(s, best) : global);
        if (from + window >= n) break;
    }
    // A median of three windows drops a single window that locked onto a fill.
    std::vector<double> smooth = periods;
    for (std::size_t i = 1; i + 1 < periods.size(); ++i) {
        double a = periods[i - 1], b = periods[i], c = periods[i + 1];
        // The median of 46, 60 and 47 is max(46, min(60, 47)) = 47. It reads from periods, so
        // smoothed values don't feed into the next; the first and last windows stay as they are.
        smooth[i] = std::max(std::min(a, b), std::min(std::max(a, b), c));
    }
    est.periodFrames.resize(n);
    std::size_t w = 0;
    for (std::size_t t = 0; t < n; ++t) {
        const double x = static_cast<double>(t);
        // Both t and the centres ascend, so w only moves forward. Frames before the first centre
        // or after the last keep that window's period.
        while (w + 1 < centres.size() && centres[w + 1] <= x)
            ++w;
        double p = smooth[w];
        if (w + 1 < centres.size() && x > centres[w]) {
            const double frac = (x - centres[w]) / (centres[w + 1] - centres[w]);
            p = smooth[w] * (1 - frac) + smooth[w + 1] * frac;
        }
        est.periodFrames[t] = static_cast<float>(p);
    }
    if (lowEnvelope.size() >= n && highEnvelope.size() >= n) {
        const double level =
            MetricalLevel::Choose({envelope, lowEnvelope, highEnvelope}, est.periodFrames, frameRate, MinBpm, MaxBpm);
        if (level != 1.0) {
            for (float& p : est.periodFrames)
                p = static_cast<float>(p * level);
            // Period and tempo move in opposite directions: a level of 2 doubles the period and
            // turns 140 BPM into 70. The former best stays second, and the list is cut back to
            // five.
            const double bpm = est.candidates.front().bpm / level;
            est.candidates.insert(est.candidates.begin(), {bpm, 1.0});
            if (est.candidates.size() > 5) est.candidates.pop_back();
        }
    }
    return est;
}

} // namespace Quorlin::Analysis
