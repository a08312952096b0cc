#pragma once
// How well detected event times match known ones: each reference time may be matched by at
// most one detection within the tolerance (greedily, in time order), and the F-measure
// is the harmonic mean of precision (matched / detected) and recall (matched / reference).
#include <cstddef>
#include <vector>

namespace Quorlin::Analysis {

struct MatchScore {
    std::size_t matched = 0, detected = 0, reference = 0;
    double Precision() const { return detected ? static_cast<double>(matched) / static_cast<double>(detected) : 0; }
    double Recall() const { return reference ? static_cast<double>(matched) / static_cast<double>(reference) : 0; }
    double FMeasure() const;
};

// Both lists ascending, in milliseconds.
MatchScore MatchEvents(const std::vector<double>& detected, const std::vector<double>& reference, double toleranceMs);

} // namespace Quorlin::Analysis
