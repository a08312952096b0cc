#pragma once
// The p-quantile (0..1) of a set of timings, by sorting a copy: what benchmarks report as median
// and p99 beside Google Benchmark's mean.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace QuorlinTest {

inline double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

} // namespace QuorlinTest
