/*
 * Stores bodies as files named by key and keeps an index of their sizes, last use and expiry. A
 * read goes from Dispatch through the task limiter to StartRead, and Update then steps it once per
 * frame until StepRead reports the result. Writes come in through Cache and addCacheFile, which
 * change the index first and the file second. Index changes mostly just set `_cacheInfoDirty`, and
 * Update or the destructor saves them later. Update has to be called each frame, or reads do not
 * finish and the directory is not trimmed.
 */
#include "webcache/DiskCacher.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "webcache/CacheKey.h"
#include "webcache/CacherSettings.h"
#include "webcache/Request.h"
#include "webcache/Transfer.h"
#include "webcache/Utils.h"

namespace Korvo::WebCache {

namespace fs = std::filesystem;
using Quorlin::Platform::Log;

namespace {
// Lifetime given to a body that was read although the index no longer has an entry for it.
constexpr int64_t kSevenDays = 7 * 24 * 3600;
// Seconds between index saves, so that a burst of changes costs one write.
constexpr double kSaveInterval = 5.0;
} // namespace

// One file read in progress. `_reads` owns it through a pointer, so its address holds while the
// vector grows.
struct DiskCacher::Read {
    std::shared_ptr<Task> task;
    TaskLimiter::DoneAction done;
    std::shared_ptr<Transfer> transfer;
    std::string key;
    // Stepped from the frame after its start on, so a read that a fast worker finishes at once
    // still completes one frame later, as every other read does.
    int64_t startFrame = 0;
    // Update erases finished reads after its loop; erasing inside StepRead would destroy the
    // object still in use there.
    bool finished = false;
};

DiskCacher::DiskCacher(const std::string& relativeDir)
    : _taskLimit([this](std::shared_ptr<Task> task, TaskLimiter::DoneAction done) {
          StartRead(std::move(task), std::move(done));
      }) {
    std::string dir = Utils::GetDataPath() + relativeDir;
    if (dir.empty() || dir.back() != '/') dir += "/";
    _cacheDir = dir;
    _cacheInfoFile = _cacheDir + "caches.json";
    LoadCacheInfo();
    // Trims what the last run left behind, before any request is served. This needs the index
    // loaded just above.
    Collect(Utils::NowSeconds(), false, true);
}

DiskCacher::~DiskCacher() {
    if (_cacheInfoDirty) SaveCacheInfo();
}

void DiskCacher::LoadCacheInfo() {
    std::error_code ec;
    if (!fs::is_regular_file(_cacheInfoFile, ec)) return;
    const uintmax_t size = fs::file_size(_cacheInfoFile, ec);
    if (ec || size > DiskCacheInfo::kMaxIndexBytes) {
        Log::Warning("DiskCacher >> the index is not readable; starting with an empty one");
        _cacheInfo = {};
        return;
    }
    std::ifstream in(_cacheInfoFile, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    _cacheInfo = DiskCacheInfo::FromJson(text);
    _cacheInfo.Rebuild();
}

void DiskCacher::SaveCacheInfo() {
    std::string error;
    if (!Quorlin::Platform::WriteFileAtomically(_cacheInfoFile, _cacheInfo.ToJson(), error)) {
        Log::Warning("DiskCacher >> cannot save the index: " + error);
    }
}

// Sums the sizes in the index without looking at the disk, so a file that has no entry does not
// count towards the budget.
int64_t DiskCacher::GetTotalCacheSize() const {
    int64_t sum = 0;
    for (const auto& f : _cacheInfo.files)
        sum += f->size;
    return sum;
}

std::string DiskCacher::GetFilename(const std::string& key) const {
    if (!CacheKey::IsCacheKey(key)) return {};
    return _cacheDir + key;
}

bool DiskCacher::FileExists(const std::string& key) const {
    const std::string file = GetFilename(key);
    std::error_code ec;
    return !file.empty() && fs::is_regular_file(file, ec);
}

void DiskCacher::DeleteFile(const std::string& key) const {
    const std::string file = GetFilename(key);
    if (file.empty()) return;
    std::error_code ec;
    fs::remove(file, ec);
}

// A lookup counts as a use: it renews `utime`, which decides who goes first in Collect, and Get
// and GetInfo do so too by calling it. The entry and the file must both exist for a hit.
bool DiskCacher::HasKey(const std::string& key) {
    auto entry = _cacheInfo.Find(key);
    if (!entry) return false;
    entry->utime = Utils::ClampSeconds(Utils::NowSeconds());
    _cacheInfoDirty = true;
    return FileExists(key);
}

bool DiskCacher::IsInTime(const std::string& key) const {
    auto entry = _cacheInfo.Find(key);
    return entry && entry->cacheinfo.expires >= Utils::NowSeconds();
}

void DiskCacher::RemoveKey(const std::string& key) {
    if (_cacheInfo.Find(key)) {
        _cacheInfo.Remove(key);
        _cacheInfoDirty = true;
    }
    DeleteFile(key);
}

std::optional<std::string> DiskCacher::Get(const std::string& key) {
    if (!HasKey(key)) return std::nullopt;
    std::ifstream in(GetFilename(key), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::shared_ptr<DiskCacheFileInfo> DiskCacher::GetInfo(const std::string& key) {
    return HasKey(key) ? _cacheInfo.Find(key) : nullptr;
}

// A new key gets an entry with all of `cacheInfo`. A known key changes only with `updateInfo`, and
// its lock is left alone, so a revalidation under way stays marked. The file is written if
// `overwrite` is set or it does not exist yet.
void DiskCacher::addCacheFile(const std::string& key, const std::string& data, const CacheInfo& cacheInfo,
                              bool overwrite, bool updateInfo, bool keepSize) {
    const std::string file = GetFilename(key);
    if (file.empty()) return;
    auto entry = _cacheInfo.Find(key);
    std::error_code ec;
    if (!entry) {
        entry = std::make_shared<DiskCacheFileInfo>();
        entry->utime = Utils::ClampSeconds(Utils::NowSeconds());
        entry->key = key;
        entry->size = static_cast<int64_t>(data.size());
        entry->cacheinfo = cacheInfo;
        _cacheInfo.Add(entry);
        // With no index file on disk yet the first entry is saved at once; later ones wait for the
        // timed save.
        if (fs::exists(_cacheInfoFile, ec)) {
            _cacheInfoDirty = true;
        } else {
            _cacheInfoDirty = false;
            SaveCacheInfo();
        }
    } else if (updateInfo) {
        entry->utime = Utils::ClampSeconds(Utils::NowSeconds());
        // A 304 has no body: the file and its size stay what they were.
        if (!keepSize) entry->size = static_cast<int64_t>(data.size());
        entry->cacheinfo.expires = cacheInfo.expires;
        // An empty validator does not erase a stored one: an answer that brings just an ETag
        // leaves the old `lastmodified` in place.
        if (!cacheInfo.etag.empty()) entry->cacheinfo.etag = cacheInfo.etag;
        if (!cacheInfo.lastmodified.empty()) entry->cacheinfo.lastmodified = cacheInfo.lastmodified;
        _cacheInfoDirty = true;
    }
    if (overwrite || !fs::exists(file, ec)) {
        std::string error;
        if (!Quorlin::Platform::WriteFileAtomically(file, data, error)) {
            Log::Warning("DiskCacher >> cannot write " + key + ": " + error);
            // Without a stored body the entry must go too, or the index would describe contents
            // that were never written.
            _cacheInfo.Remove(key);
            _cacheInfoDirty = true;
        }
    }
}

// A 304 renews expiry and validators and keeps the file and its size; any other status replaces
// the file and the size.
void DiskCacher::Cache(const std::string& key, const Transfer& webRequest) {
    const bool notModified = webRequest.Status() == 304;
    addCacheFile(key, webRequest.Body(), Utils::GetCacheInfo(webRequest), !notModified, true, notModified);
}

void DiskCacher::Dispatch(std::shared_ptr<Request> request, Task::Progress onProgress, Task::Done onDone) {
    _taskLimit.Push(std::move(request), std::move(onProgress), std::move(onDone));
}

// Takes effect at the next StepRead. A key that is not being read is ignored, since its mark would
// otherwise stay and abort a later read.
void DiskCacher::Stop(const std::string& key) {
    if (_loading.count(key)) _stops.insert(key);
}

void DiskCacher::StartRead(std::shared_ptr<Task> task, TaskLimiter::DoneAction done) {
    auto read = std::make_unique<Read>();
    // The key is copied out before the next line moves `task` away.
    read->key = task->Source->Key();
    read->task = std::move(task);
    read->done = std::move(done);
    read->startFrame = Quorlin::Platform::Time::FrameCount();
    _loading.insert(read->key);
    read->transfer = read->task->Source->CreateWebRequest("file://" + GetFilename(read->key));
    read->transfer->Send();
    _reads.push_back(std::move(read));
}

void DiskCacher::StepRead(Read& read) {
    auto finish = [&] {
        read.finished = true;
        read.transfer.reset();
        // Erases one element through the iterator. Erasing by key would remove each equal element
        // and hide a second read of the same file.
        if (auto it = _loading.find(read.key); it != _loading.end()) _loading.erase(it);
        _stops.erase(read.key);
    };
    // A stopped read calls `done` but not OnDone, so the requester hears nothing more about it.
    if (_stops.count(read.key)) {
        read.transfer->Abort();
        _stops.erase(read.key);
        read.done();
        finish();
        return;
    }
    if (!read.transfer->IsDone()) {
        read.task->OnProgress(*read.task->Source, read.transfer->DownloadProgress());
        return;
    }
    const bool error = Utils::CheckError(*read.transfer);
    // The entry stays in the index, but HasKey also checks for the file and reports a miss from
    // now on.
    if (error) DeleteFile(read.key);
    TaskResult result;
    result.Tag = read.transfer;
    result.RawData = read.transfer->Body();
    result.Success = !error;
    if (auto entry = _cacheInfo.Find(read.key)) {
        result.CacheInfo = entry->cacheinfo;
    } else {
        result.CacheInfo.expires = Utils::ClampSeconds(Utils::NowSeconds() + kSevenDays);
    }
    read.task->OnDone(*read.task->Source, result);
    read.done();
    // With these flags nothing changes if entry and file are both present; whichever has gone
    // missing is put back from the body just read.
    if (result.Success) addCacheFile(read.key, result.RawData, result.CacheInfo, false, false, false);
    finish();
}

// Drops expired entries, or every unlocked one with `all`, then the least recently used if the
// directory was over budget. Without `before` nothing counts as expired. Locked entries survive as
// long as their file exists.
void DiskCacher::Collect(std::optional<int64_t> before, bool all, bool checkCacheSize) {
    const int64_t beforeSize = GetTotalCacheSize();
    // Under budget even expired entries stay, so their validators can still be used. A negative
    // budget does not return here: expired entries go, and the pass by last use is skipped.
    if (checkCacheSize && !all && CacherSettings::MaxDiskCacheSize >= beforeSize) return;
    std::vector<std::shared_ptr<DiskCacheFileInfo>> kept;
    for (const auto& f : _cacheInfo.files) {
        const bool stale = before && Utils::ConvertIntDatetime(f->cacheinfo.expires) < *before;
        if (!f->Locked() && (all || stale)) {
            DeleteFile(f->key);
        } else if (FileExists(f->key)) {
            // An entry whose file has vanished is left out here, locked or not.
            kept.push_back(f);
        }
    }
    if (CacherSettings::MaxDiskCacheSize >= 0 && beforeSize > CacherSettings::MaxDiskCacheSize) {
        std::vector<std::shared_ptr<DiskCacheFileInfo>> unlocked;
        for (const auto& f : kept)
            if (!f->Locked()) unlocked.push_back(f);
        std::stable_sort(unlocked.begin(), unlocked.end(),
                         [](const auto& a, const auto& b) { return a->utime < b->utime; });
        // At most half of the remaining entries go in one pass, counted by number and not by
        // bytes: with 5 kept and 4 of them unlocked, min(4, 2) = 2 are deleted.
        const size_t n = std::min(unlocked.size(), kept.size() / 2);
        for (size_t i = 0; i < n; ++i) {
            DeleteFile(unlocked[i]->key);
            std::erase(kept, unlocked[i]);
        }
    }
    _cacheInfo.files = std::move(kept);
    // `files` was replaced directly, so without this Find would still return the deleted entries.
    _cacheInfo.Rebuild();
    SaveCacheInfo();
    _cacheInfoDirty = false;
    if (CacherSettings::ShowDebugInfo) {
        const int64_t after = GetTotalCacheSize();
        char line[128];
        std::snprintf(line, sizeof line, "DiskCacher:collect %gM of %gM, left %g", Utils::ByteToM(beforeSize - after),
                      Utils::ByteToM(beforeSize), Utils::ByteToM(after));
        Log::Debug(line);
    }
}

void DiskCacher::Update() {
    _taskLimit.Update();
    const int64_t frame = Quorlin::Platform::Time::FrameCount();
    // Callbacks run by StepRead can dispatch new reads and grow `_reads`, which would invalidate
    // iterators. The index stays valid, and a read added now waits for the next frame.
    for (size_t i = 0; i < _reads.size(); ++i) {
        Read& read = *_reads[i];
        if (!read.finished && read.startFrame != frame) StepRead(read);
    }
    std::erase_if(_reads, [](const auto& r) { return r->finished; });
    if (CacherSettings::DiskAutoGCTime >= 0 && _timer.Elapsed() > CacherSettings::DiskAutoGCTime) {
        Collect(Utils::NowSeconds(), false, true);
        _timer.Start();
    }
    if (_cacheInfoDirty && _saveTimer.Elapsed() > kSaveInterval) {
        SaveCacheInfo();
        _saveTimer.Start();
        _cacheInfoDirty = false;
    }
}

} // namespace Korvo::WebCache
