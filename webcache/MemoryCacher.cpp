/*
 * Keeps decoded results in a map by key and serves them within the call, without a queue. Cache
 * puts data in, Dispatch hands it to a request, and Update runs Collect on a timer. Data that is
 * used or locked is passed over by Collect, so the map can stay above its budget until holders let
 * go.
 */
#include "webcache/MemoryCacher.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/core/Log.h"
#include "webcache/CacherSettings.h"
#include "webcache/Request.h"
#include "webcache/Utils.h"

namespace Korvo::WebCache {

// At the very second of expiry the data no longer counts as in time, yet Collect keeps it until
// the second after.
bool MemoryCacher::IsInTime(const std::string& key) const {
    const auto it = _cacheDatas.find(key);
    return it != _cacheDatas.end() && Utils::NowSeconds() < it->second->CacheInfo.expires;
}

// Data in use stays in the map, and the caller is not told. A lock does not prevent removal here,
// unlike in Collect.
void MemoryCacher::RemoveKey(const std::string& key) {
    const auto it = _cacheDatas.find(key);
    if (it == _cacheDatas.end() || it->second->Used()) return;
    it->second->Dispose();
    _cacheDatas.erase(it);
}

RequestDataPtr MemoryCacher::Get(const std::string& key) const {
    const auto it = _cacheDatas.find(key);
    return it == _cacheDatas.end() ? nullptr : it->second;
}

void MemoryCacher::Cache(const std::string& key, RequestDataPtr data) {
    if (!data) return;
    data->Refresh();
    _cacheDatas[key] = std::move(data);
}

// The source and `Data` are set before OnCallback, since the callback may read them. The key
// should be cached already: for an unknown one `Data` becomes null and success is still reported.
void MemoryCacher::Dispatch(Request& request) {
    request.OnProgress(100);
    request.SetResponseRaw({});
    request.Data = Get(request.Key());
    request.SetSourceType(ESourceType::Memory);
    request.OnCallback(true, 0, "");
}

int64_t MemoryCacher::GetTotalRawSize() const {
    int64_t sum = 0;
    for (const auto& [k, d] : _cacheDatas)
        sum += d->Size();
    return sum;
}

// The budget is compared with this sum of MemorySize, not with the raw sizes above.
int64_t MemoryCacher::GetTotalCacheSize() const {
    int64_t sum = 0;
    for (const auto& [k, d] : _cacheDatas)
        sum += d->MemorySize;
    return sum;
}

void MemoryCacher::Collect(bool all, bool checkCacheSize) {
    const int64_t before = GetTotalCacheSize();
    // Within budget a timed pass does nothing, so expired data stays available to Get.
    if (checkCacheSize && !all && CacherSettings::MaxMemoryCacheSize >= before) return;
    const int64_t now = Utils::NowSeconds();
    for (auto it = _cacheDatas.begin(); it != _cacheDatas.end();) {
        const RequestData& d = *it->second;
        const bool free = !d.Used() && !d.Locked();
        if (free && (all || d.CacheInfo.expires < now)) {
            it->second->Dispose();
            it = _cacheDatas.erase(it);
        } else {
            ++it;
        }
    }
    // The total is taken again because the first pass may have freed enough.
    if (CacherSettings::MaxMemoryCacheSize >= 0 && GetTotalCacheSize() > CacherSettings::MaxMemoryCacheSize) {
        std::vector<std::pair<float, std::string>> candidates;
        for (const auto& [key, d] : _cacheDatas)
            if (!d->Used() && !d->Locked()) candidates.emplace_back(d->HitTime(), key);
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // Lowest HitTime goes first, up to half of the map: with 7 entries and 5 of them free,
        // min(5, 3) = 3 are removed.
        const size_t n = std::min(candidates.size(), _cacheDatas.size() / 2);
        for (size_t i = 0; i < n; ++i) {
            // Candidates hold copies of the keys, so each can be looked up after earlier ones were
            // erased.
            auto it = _cacheDatas.find(candidates[i].second);
            it->second->Dispose();
            _cacheDatas.erase(it);
        }
    }
    // The sprites' pixels go with their last holder; nothing else to release here.
    if (CacherSettings::ShowDebugInfo) {
        const int64_t after = GetTotalCacheSize();
        char line[128];
        std::snprintf(line, sizeof line, "MemoryCacher:collect %gM of %gM, left %g", Utils::ByteToM(before - after),
                      Utils::ByteToM(before), Utils::ByteToM(after));
        Quorlin::Platform::Log::Debug(line);
    }
}

void MemoryCacher::Update() {
    if (CacherSettings::MemoryAutoGCTime >= 0 && _timer.Elapsed() >= CacherSettings::MemoryAutoGCTime) {
        Collect(false, true);
        // Restarted after the pass, so the period runs from the end of one collection to the start
        // of the next.
        _timer.Start();
    }
}

} // namespace Korvo::WebCache
