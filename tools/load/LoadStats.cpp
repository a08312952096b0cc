/*
 * Collects request times and error counts per endpoint and reduces them to summary lines. Every
 * time is kept, not a running figure, because exact percentiles need the full set and sets from
 * several threads must be merged first.
 */
#include "tools/load/LoadStats.h"

#include <algorithm>
#include <cmath>

namespace Quorlin::Load {
namespace {

// The nearest-rank percentile of sorted values.
double Percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    // For 10 values, p50 has rank 5 and reads index 4, while p99 rounds 9.9 up to rank 10, the
    // largest. The clamp keeps the rank inside the vector.
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

LoadStats::Line Summarise(const std::string& name, std::vector<double> ms, std::size_t errors) {
    std::sort(ms.begin(), ms.end());
    LoadStats::Line line;
    line.endpoint = name;
    line.requests = ms.size();
    line.errors = errors;
    line.p50 = Percentile(ms, 50);
    line.p99 = Percentile(ms, 99);
    line.max = ms.empty() ? 0 : ms.back();
    return line;
}

} // namespace

void LoadStats::Add(const std::string& endpoint, double ms, bool ok) {
    Endpoint& e = _endpoints[endpoint];
    // Failed requests are timed too, so they count in the requests and the percentiles.
    e.ms.push_back(ms);
    if (!ok) ++e.errors;
}

void LoadStats::Merge(const LoadStats& other) {
    for (const auto& [name, e] : other._endpoints) {
        Endpoint& mine = _endpoints[name];
        mine.ms.insert(mine.ms.end(), e.ms.begin(), e.ms.end());
        mine.errors += e.errors;
    }
    for (const auto& s : other.errorSamples)
        if (errorSamples.size() < 10) errorSamples.push_back(s);
}

std::vector<LoadStats::Line> LoadStats::Summary() const {
    std::vector<Line> lines;
    std::vector<double> all;
    std::size_t errors = 0;
    for (const auto& [name, e] : _endpoints) {
        lines.push_back(Summarise(name, e.ms, e.errors));
        all.insert(all.end(), e.ms.begin(), e.ms.end());
        errors += e.errors;
    }
    // Computed from the pooled times, since percentiles of the endpoints can't be averaged into an
    // overall one.
    lines.push_back(Summarise("all", std::move(all), errors));
    return lines;
}

std::size_t LoadStats::Requests() const {
    std::size_t n = 0;
    for (const auto& [name, e] : _endpoints)
        n += e.ms.size();
    return n;
}

std::size_t LoadStats::Errors() const {
    std::size_t n = 0;
    for (const auto& [name, e] : _endpoints)
        n += e.errors;
    return n;
}

} // namespace Quorlin::Load
