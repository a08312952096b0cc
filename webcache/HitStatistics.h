#pragma once
// How requests were served: a total and counts by source ("origin", "disk", "memory").
#include <cstdint>
#include <map>
#include <string>

namespace Korvo::WebCache {

class HitStatistics {
public:
    void Start() { Clear(); }
    void AddHit(const std::string& key) { ++_hits[key]; }
    void AddTotal() { ++_total; }
    int32_t Total() const { return _total; }
    int32_t Hits(const std::string& key) const;
    float GetRate(const std::string& key) const;
    void Clear();
    std::string GetInfo() const;
    void Show() const;

private:
    std::map<std::string, int32_t> _hits;
    int32_t _total = 0;
};

} // namespace Korvo::WebCache
