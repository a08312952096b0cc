#pragma once
// The web cache's dispatcher, one per app run (a kept scene component, made on first use).
// Requests for one key are merged into one piece of work; they are served from memory, from
// disk or from the origin (at most `RemoteFileLoadLimitCapcity()` transfers at a time), stale
// copies are revalidated with their ETag or Last-Modified, and one shared result goes to every
// merged request. The caches and transfers are advanced once per frame; callbacks run on the
// main thread.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/MonoSingleton.h"
#include "webcache/DiskCacher.h"
#include "webcache/HitStatistics.h"
#include "webcache/MemoryCacher.h"
#include "webcache/Request.h"
#include "webcache/TaskLimiter.h"

namespace Korvo::WebCache {

class WebCacher : public Quorlin::Platform::MonoSingleton<WebCacher> {
public:
    // The relative directory of the disk cache below the app's data directory.
    static constexpr const char* kCacheDir = "caches";

    struct RequestSet {
        std::shared_ptr<Transfer> WebRequest;
        std::vector<std::shared_ptr<Korvo::WebCache::Request>> Requests;
    };

    WebCacher();
    ~WebCacher() override;

    // The live dispatcher, or null; never makes one (cancelling needs none).
    static WebCacher* Existing();

    HitStatistics& Statistics() { return _hitStat; }
    MemoryCacher& GetMemoryCacher() { return *_memoryCacher; }
    DiskCacher& GetDiskCacher() { return *_diskCacher; }
    int32_t RemoteFileLoadLimitCapcity() const { return _taskLimiter->Capacity(); }
    void SetRemoteFileLoadLimitCapcity(int32_t capacity) { _taskLimiter->SetCapacity(capacity); }
    int32_t LocalFileLoadLimitCapcity() { return _diskCacher->GetTaskLimiter().Capacity(); }
    void SetLocalFileLoadLimitCapcity(int32_t capacity) { _diskCacher->GetTaskLimiter().SetCapacity(capacity); }

    void Request(const std::shared_ptr<Korvo::WebCache::Request>& request);
    void Stop(const std::shared_ptr<Korvo::WebCache::Request>& request);

    // Keys with work in flight, and origin transfers running.
    size_t PendingKeys() const { return _requests.size(); }
    size_t RunningTransfers() const { return _origins.size(); }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Origin;
    using RequestPtr = std::shared_ptr<Korvo::WebCache::Request>;

    void EnsureCaches();
    void addWebRequestTask(const RequestPtr& request);
    void limitWebRequest(std::shared_ptr<Task> task, TaskLimiter::DoneAction done);
    void startWebRequest(const RequestPtr& request, TaskLimiter::DoneAction done);
    void webRequest(Origin& origin);
    void dispatchFromMemory(const RequestPtr& request, const std::shared_ptr<Transfer>& transfer);
    void dispatchFormDisk(const RequestPtr& request, const std::shared_ptr<Transfer>& transfer);
    void boardcastData(const RequestPtr& request, ESourceType source, const CacheInfo& cacheInfo,
                       const std::shared_ptr<Transfer>& transfer, RequestDataPtr result,
                       const std::shared_ptr<Transfer>& local);
    void addHit(ESourceType source);
    std::shared_ptr<RequestSet> FindSet(const std::string& key) const;
    void ReportProgress(const std::string& key, float progress);

    HitStatistics _hitStat;
    std::map<std::string, std::shared_ptr<RequestSet>> _requests;
    std::unique_ptr<MemoryCacher> _memoryCacher;
    std::unique_ptr<DiskCacher> _diskCacher;
    std::unique_ptr<TaskLimiter> _taskLimiter;
    std::vector<std::unique_ptr<Origin>> _origins;
};

} // namespace Korvo::WebCache
