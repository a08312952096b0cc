/*
 * Reduces metronome presses to signed distances from a beat, then boils a run of distances down to
 * one figure that a few wild presses cannot drag away. Typed text reaches the same kind of result
 * by another path, and both paths end in ClampOffsetMs, so a measured and a typed offset obey one
 * limit. The functions keep no state between calls, and a refusal is returned as an empty
 * optional.
 */
#include "screens/calibration/OffsetEstimate.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "playroom/rules/InputOffset.h"

namespace Korvo::Game::Calibration {

namespace {
// Takes a copy because nth_element reorders it. The input must not be empty, since v[mid] is read
// unconditionally. For an even count the lower middle is the largest value left of mid: {4, 1, 3,
// 2} gives upper 3, lower 2 and a median of 2.5.
double Median(std::vector<double> v) {
    const size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid), v.end());
    const double upper = v[mid];
    if (v.size() % 2 == 1) return upper;
    const double lower = *std::max_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid));
    return (lower + upper) / 2.0;
}
} // namespace

double OffsetFromNearestBeat(double pressMs, double firstBeatMs, double beatMs) {
    // Written as a negation so that a NaN interval also takes this branch instead of reaching the
    // division.
    if (!(beatMs > 0.0)) return pressMs - firstBeatMs;
    // With a first beat at 1000 and beats 500 apart, a press at 1740 rounds 1.48 to beat 1 and
    // gives 240. A press at 400 rounds to -1, is held at beat 0 and gives -600.
    const double beats = std::max(0.0, std::round((pressMs - firstBeatMs) / beatMs));
    return pressMs - (firstBeatMs + beats * beatMs);
}

std::optional<OffsetEstimate> EstimateOffset(std::span<const double> offsetsMs) {
    std::vector<double> all;
    all.reserve(offsetsMs.size());
    // A NaN would break the ordering that nth_element relies on, so non-finite offsets go first.
    for (double x : offsetsMs)
        if (std::isfinite(x)) all.push_back(x);
    if (all.size() < kMinPresses) return std::nullopt;

    const double median = Median(all);
    std::vector<double> deviations;
    deviations.reserve(all.size());
    for (double x : all)
        deviations.push_back(std::abs(x - median));
    // 1.4826 scales the median absolute deviation to a standard deviation for normal spreads.
    const double mad = 1.4826 * Median(deviations);
    if (mad > kMaxSpreadMs) return std::nullopt;
    // The window is three deviations with a floor: a spread of 2 keeps presses within 15 ms, a
    // spread of 10 keeps them within 30 ms.
    const double keep = std::min(kStrayWindowMs, std::max(kKeepWindowMs, 3.0 * mad));

    std::vector<double> kept;
    kept.reserve(all.size());
    for (double x : all)
        if (std::abs(x - median) <= keep) kept.push_back(x);
    // Counted again, because setting strays aside may have left too few.
    if (kept.size() < kMinPresses) return std::nullopt;

    OffsetEstimate e;
    e.offsetMs = ClampOffsetMs(static_cast<int64_t>(std::llround(Median(kept))));
    e.kept = kept.size();
    // Measured against the raw input, so non-finite offsets count as rejected too.
    e.rejected = offsetsMs.size() - kept.size();
    return e;
}

TypedOffset ParseTypedOffset(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    // "ms" after the number is what the field shows, so it is accepted back.
    if (text.size() >= 2 && text.substr(text.size() - 2) == "ms") {
        text.remove_suffix(2);
        while (!text.empty() && blank(text.back()))
            text.remove_suffix(1);
    }
    TypedOffset r;
    bool negative = false;
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Reached by empty text, a lone sign and a bare "ms".
    if (i == text.size()) {
        r.message = "Type a whole number of milliseconds, such as 25 or -40.";
        return r;
    }
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            r.message = "Type a whole number of milliseconds, such as 25 or -40.";
            return r;
        }
        // Holding the value at 2^40 keeps the next multiplication by ten inside int64_t however
        // many digits follow, while the loop still checks the remaining characters.
        value = std::min<int64_t>(value * 10 + (c - '0'), int64_t{1} << 40);
    }
    if (negative) value = -value;
    r.valueMs = ClampOffsetMs(value);
    if (*r.valueMs != value) {
        r.clamped = true;
        r.message = "Offsets are kept within ±" + std::to_string(kMaxOffsetMs) + " ms; set to " +
                    std::to_string(*r.valueMs) + " ms.";
    }
    return r;
}

} // namespace Korvo::Game::Calibration
