#pragma once
// Raw bodies as files in a cache directory, named by their cache keys, with the index
// "caches.json" beside them. Files are read back through the request kind's own transfer (at
// most `TaskLimiter().Capacity()` at a time), advanced once per frame; the directory is
// trimmed when it passes its budget. Only names of the cache key's form are ever joined to the
// directory, so no entry can reach a file outside it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "webcache/DiskCacheInfo.h"
#include "webcache/TaskLimiter.h"
#include "webcache/Timer.h"

namespace Korvo::WebCache {

class Request;
class Transfer;

class DiskCacher {
public:
    // `relativeDir` below the app's persistent data directory.
    explicit DiskCacher(const std::string& relativeDir);
    ~DiskCacher();
    DiskCacher(const DiskCacher&) = delete;
    DiskCacher& operator=(const DiskCacher&) = delete;

    TaskLimiter& GetTaskLimiter() { return _taskLimit; }
    const std::string& CacheDir() const { return _cacheDir; }
    const std::string& CacheInfoFile() const { return _cacheInfoFile; }

    void LoadCacheInfo();
    void SaveCacheInfo();
    int64_t GetTotalCacheSize() const;
    // Empty for anything that is not a cache key.
    std::string GetFilename(const std::string& key) const;
    bool HasKey(const std::string& key);
    bool IsInTime(const std::string& key) const;
    void RemoveKey(const std::string& key);
    std::optional<std::string> Get(const std::string& key);
    std::shared_ptr<DiskCacheFileInfo> GetInfo(const std::string& key);
    void Cache(const std::string& key, const Transfer& webRequest);
    void Dispatch(std::shared_ptr<Request> request, Task::Progress onProgress, Task::Done onDone);
    void Stop(const std::string& key);
    void Collect(std::optional<int64_t> before, bool all, bool checkCacheSize);
    void Update();

    const DiskCacheInfo& Index() const { return _cacheInfo; }
    bool Reading(const std::string& key) const { return _loading.count(key) != 0; }

private:
    struct Read;
    void StartRead(std::shared_ptr<Task> task, TaskLimiter::DoneAction done);
    void StepRead(Read& read);
    void addCacheFile(const std::string& key, const std::string& data, const CacheInfo& cacheInfo, bool overwrite,
                      bool updateInfo, bool keepSize);
    bool FileExists(const std::string& key) const;
    void DeleteFile(const std::string& key) const;

    std::string _cacheDir;
    TaskLimiter _taskLimit;
    Timer _timer;
    bool _cacheInfoDirty = false;
    Timer _saveTimer;
    std::string _cacheInfoFile;
    DiskCacheInfo _cacheInfo;
    std::multiset<std::string> _loading;
    std::set<std::string> _stops;
    std::vector<std::unique_ptr<Read>> _reads;
};

} // namespace Korvo::WebCache
