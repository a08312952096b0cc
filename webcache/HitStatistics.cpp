/*
 * Counts requests and their sources separately, so a rate is a source's hits over the total: 3
 * hits in 8 requests print as 0.375.
 */
#include "webcache/HitStatistics.h"

#include <cstdio>

#include "platform/core/Log.h"

namespace Korvo::WebCache {

// Looks up with find, because operator[] would add unknown names to the report.
int32_t HitStatistics::Hits(const std::string& key) const {
    const auto it = _hits.find(key);
    return it == _hits.end() ? 0 : it->second;
}

float HitStatistics::GetRate(const std::string& key) const {
    // Before the first request the rate is 0, not a division by zero.
    if (_total <= 0) return 0.0f;
    return static_cast<float>(Hits(key)) / static_cast<float>(_total);
}

void HitStatistics::Clear() {
    _total = 0;
    _hits.clear();
}

std::string HitStatistics::GetInfo() const {
    std::string info = "statistic info:\n\t total:" + std::to_string(_total);
    for (const auto& [name, count] : _hits) {
        char rate[64];
        std::snprintf(rate, sizeof rate, "%.3f", static_cast<double>(GetRate(name)));
        info += "\n\t " + name + " hit rate:" + rate;
    }
    return info;
}

void HitStatistics::Show() const {
    Quorlin::Platform::Log::Debug(GetInfo());
}

} // namespace Korvo::WebCache
