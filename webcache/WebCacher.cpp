/*
 * Takes requests by key, answers them from memory, disk or origin, and hands one shared result to
 * every request waiting on that key. The map of request sets is the shared state: a key is entered
 * before its work is dispatched and taken out just before its callbacks run, so a missing set
 * means that nobody waits any more. Origin work passes through the task limiter and is then
 * stepped once per frame until its transfer is done. A 304 answer leads back to the memory or disk
 * copy, and all successful routes end in the same broadcast step.
 */
#include "webcache/WebCacher.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/engine/SceneManager.h"
#include "webcache/CacherSettings.h"
#include "webcache/Utils.h"

namespace Korvo::WebCache {

using Quorlin::Platform::Log;

namespace {

// A function-local static is built on first use, so the reference does not depend on the
// initialisation order of other globals.
Quorlin::Platform::ComponentRef<WebCacher>& Live() {
    static Quorlin::Platform::ComponentRef<WebCacher> live;
    return live;
}

// The names serve both as statistics keys and as log text. None leaves the switch by its break and
// shares the final return with values outside the enum.
const char* SourceName(ESourceType source) {
    switch (source) {
    case ESourceType::Origin:
        return "origin";
    case ESourceType::Disk:
        return "disk";
    case ESourceType::Memory:
        return "memory";
    case ESourceType::None:
        break;
    }
    return "none";
}

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char can hold for bytes above 127.
std::string Lower(std::string text) {
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The validators of a 304 replace the old ones; one it leaves out is kept.
CacheInfo Revalidated(const CacheInfo& old, const Transfer& notModified) {
    CacheInfo info = Utils::GetCacheInfo(notModified);
    // Each validator falls back on its own. With an old ETag "a" and a 304 that carries only a new
    // Last-Modified, the result has ETag "a" and the new date.
    if (info.etag.empty()) info.etag = old.etag;
    if (info.lastmodified.empty()) info.lastmodified = old.lastmodified;
    return info;
}

} // namespace

// One origin transfer being stepped, and what it locked while it revalidates.
struct WebCacher::Origin {
    RequestPtr request;
    // Tells the task limiter that this piece of work has ended, so it must be called on the
    // cancelled path as well as the normal one.
    TaskLimiter::DoneAction done;
    std::shared_ptr<Transfer> transfer;
    std::string key;
    // Holds the very entry that was locked, so the same object is unlocked later even if the
    // memory cache has dropped or replaced it meanwhile.
    RequestDataPtr lockedMemory;
    // Only a flag: the disk entry is looked up again by key when unlocking, because it may be gone
    // by then.
    bool lockedDisk = false;
    // Stepped from the frame after it was sent, however fast the answer came.
    int64_t startFrame = 0;
    bool finished = false;
};

WebCacher::WebCacher() {
    _hitStat.Start();
}

WebCacher::~WebCacher() = default;

WebCacher* WebCacher::Existing() {
    return Live().Get();
}

void WebCacher::Awake() {
    Live() = this;
    // Kept for the whole run: its caches and transfers outlive every scene.
    Quorlin::Platform::SceneManager::Instance().DontDestroyOnLoad(GetNode());
    EnsureCaches();
}

// Called from Awake and from each Request, whichever comes first; the memory cacher stands for all
// three objects, so later calls return at once.
void WebCacher::EnsureCaches() {
    if (_memoryCacher) return;
    _memoryCacher = std::make_unique<MemoryCacher>();
    _diskCacher = std::make_unique<DiskCacher>(kCacheDir);
    _taskLimiter = std::make_unique<TaskLimiter>([this](std::shared_ptr<Task> task, TaskLimiter::DoneAction done) {
        limitWebRequest(std::move(task), std::move(done));
    });
}

void WebCacher::OnDestroy() {
    for (auto& origin : _origins)
        if (origin->transfer) origin->transfer->Abort();
    _origins.clear();
    _requests.clear();
    // Resets the reference only if it still points here, so destroying another instance does not
    // unregister the live one.
    if (Live().Get() == this) Live().Reset();
}

void WebCacher::Update() {
    _memoryCacher->Update();
    _diskCacher->Update();
    _taskLimiter->Update();
    const int64_t frame = Quorlin::Platform::Time::FrameCount();
    // Indexed on purpose: finishing a transfer runs callbacks that may lead to new entries being
    // appended, which would invalidate iterators. The entries are held by pointer, so the Origin
    // being stepped stays in place when the vector grows. Finished ones are erased only after the
    // loop.
    for (size_t i = 0; i < _origins.size(); ++i)
        if (!_origins[i]->finished && _origins[i]->startFrame != frame) webRequest(*_origins[i]);
    std::erase_if(_origins, [](const auto& o) { return o->finished; });
}

std::shared_ptr<WebCacher::RequestSet> WebCacher::FindSet(const std::string& key) const {
    const auto it = _requests.find(key);
    return it == _requests.end() ? nullptr : it->second;
}

void WebCacher::ReportProgress(const std::string& key, float progress) {
    if (auto set = FindSet(key)) {
        // Works on a copy, since a progress callback may call Stop and so erase from the list
        // being walked.
        const auto requests = set->Requests;
        for (const auto& r : requests)
            r->OnProgress(std::max(progress, 0.0f));
    }
}

void WebCacher::Request(const RequestPtr& request) {
    EnsureCaches();
    _hitStat.AddTotal();
    if (!Utils::CheckUrl(request->FullUrl())) {
        request->OnProgress(100);
        request->SetResponseRaw({});
        request->Data.reset();
        request->SetSourceType(ESourceType::None);
        request->OnCallback(false, 0, Request::ERR_INVALID_URL);
        return;
    }
    const std::string& key = request->Key();
    // A later request for the same key only joins the list; the first request's address, headers
    // and cache flags decide where the answer comes from. The flags of the joined ones count again
    // when the result is stored.
    if (auto set = FindSet(key)) {
        set->Requests.push_back(request);
        return;
    }
    auto set = std::make_shared<RequestSet>();
    set->Requests.push_back(request);
    // Registered before dispatching, because boardcastData drops a result whose key has no set.
    _requests[key] = set;
    // Only copies still in time are served directly. A stale one goes the origin way, where
    // startWebRequest turns its validators into a conditional request.
    if (request->MemoryCache() && _memoryCacher->HasKey(key) && _memoryCacher->IsInTime(key)) {
        dispatchFromMemory(request, nullptr);
    } else if (request->DiskCache() && _diskCacher->HasKey(key) && _diskCacher->IsInTime(key)) {
        dispatchFormDisk(request, nullptr);
    } else {
        addWebRequestTask(request);
    }
}

void WebCacher::addWebRequestTask(const RequestPtr& request) {
    _taskLimiter->Push(request, {}, {});
}

void WebCacher::limitWebRequest(std::shared_ptr<Task> task, TaskLimiter::DoneAction done) {
    startWebRequest(task->Source, std::move(done));
}

void WebCacher::startWebRequest(const RequestPtr& request, TaskLimiter::DoneAction done) {
    const std::string& key = request->Key();
    auto transfer = request->CreateWebRequest(request->FullUrl());
    QueryList headers = request->Header();
    bool validated = false;
    // Sends at most one validator per copy, the ETag first: a copy with both an ETag and a
    // Last-Modified sends only If-None-Match.
    auto addValidator = [&](const CacheInfo& info) {
        if (!info.etag.empty()) {
            headers.emplace_back("If-None-Match", info.etag);
            validated = true;
        } else if (!info.lastmodified.empty()) {
            headers.emplace_back("If-Modified-Since", info.lastmodified);
            validated = true;
        }
    };
    // The memory copy is asked first; the disk copy is used only when memory gave no validator.
    if (request->MemoryCache() && _memoryCacher->HasKey(key)) addValidator(_memoryCacher->Get(key)->CacheInfo);
    if (!validated && request->DiskCache() && _diskCacher->HasKey(key))
        addValidator(_diskCacher->Index().Find(key)->cacheinfo);
    for (const auto& [name, value] : headers)
        transfer->SetRequestHeader(name, value);
    if (request->HasBody()) transfer->SetBody(request->Body());
    auto set = FindSet(key);
    if (set) set->WebRequest = transfer;

    auto origin = std::make_unique<Origin>();
    origin->request = request;
    origin->done = std::move(done);
    origin->transfer = transfer;
    origin->key = key;
    origin->startFrame = Quorlin::Platform::Time::FrameCount();
    // Locks the copy that a 304 would be answered from, memory before disk, in the same order as
    // webRequest looks for it. The lock keeps the copy from being collected while the origin is
    // asked.
    if (auto entry = _memoryCacher->Get(key)) {
        entry->SetLocked(true);
        origin->lockedMemory = entry;
    } else if (auto info = _diskCacher->Index().Find(key); info && _diskCacher->HasKey(key)) {
        info->SetLocked(true);
        origin->lockedDisk = true;
    }
    if (CacherSettings::ShowDebugInfo) Log::Debug("load from url:" + request->FullUrl());
    if (!set) {
        // Cancelled while it waited for a slot: nothing to fetch for.
        origin->finished = true;
        // This origin never enters the list that Update steps, so its locks must be undone and its
        // slot given back here.
        if (origin->lockedMemory) origin->lockedMemory->SetLocked(false);
        if (origin->lockedDisk)
            if (auto info = _diskCacher->Index().Find(key)) info->SetLocked(false);
        origin->done();
        return;
    }
    transfer->Send();
    _origins.push_back(std::move(origin));
}

void WebCacher::webRequest(Origin& origin) {
    Transfer& transfer = *origin.transfer;
    if (!transfer.IsDone()) {
        ReportProgress(origin.key, transfer.DownloadProgress());
        return;
    }
    origin.finished = true;
    // The revalidation is over whatever its outcome: a copy left locked would never be collected.
    if (origin.lockedMemory) origin.lockedMemory->SetLocked(false);
    if (origin.lockedDisk)
        if (auto info = _diskCacher->Index().Find(origin.key)) info->SetLocked(false);

    // Anything but a clean 304, failures included, goes to the waiting requests as it is. A 304
    // has no body, so it needs the stored copy; if that has vanished, the request is queued again
    // and, with no copy left to validate, asks for the whole content.
    if (transfer.Status() != 304 || transfer.NetworkError()) {
        auto set = FindSet(origin.key);
        if (set && !set->Requests.empty())
            boardcastData(origin.request, ESourceType::Origin, Utils::GetCacheInfo(transfer), origin.transfer, nullptr,
                          nullptr);
    } else if (!FindSet(origin.key)) {
        // Cancelled meanwhile: nobody waits for the copy.
    } else if (_memoryCacher->HasKey(origin.key)) {
        dispatchFromMemory(origin.request, origin.transfer);
    } else if (_diskCacher->HasKey(origin.key)) {
        dispatchFormDisk(origin.request, origin.transfer);
    } else {
        addWebRequestTask(origin.request);
    }
    origin.done();
}

// The transfer is null for a copy still in time, or the 304 that confirmed a stale one.
void WebCacher::dispatchFromMemory(const RequestPtr& request, const std::shared_ptr<Transfer>& transfer) {
    RequestDataPtr entry = _memoryCacher->Get(request->Key());
    if (!entry) {
        addWebRequestTask(request);
        return;
    }
    if (transfer) {
        // The lock state is carried over by hand, so replacing the cache info cannot change it.
        const bool locked = entry->Locked();
        entry->CacheInfo = Revalidated(entry->CacheInfo, *transfer);
        entry->SetLocked(locked);
    }
    entry->Refresh();
    // No transfer is passed on, even after a 304, so the callbacks get code 0 and an empty error
    // text, and nothing is written to disk.
    boardcastData(request, ESourceType::Memory, entry->CacheInfo, nullptr, entry, nullptr);
}

void WebCacher::dispatchFormDisk(const RequestPtr& request, const std::shared_ptr<Transfer>& transfer) {
    const std::string key = request->Key();
    _diskCacher->Dispatch(
        request, [this, key](Korvo::WebCache::Request&, float progress) { ReportProgress(key, progress); },
        [this, request, transfer](Korvo::WebCache::Request&, const TaskResult& result) {
            // An unreadable disk copy falls back to the origin, but only while someone still waits
            // for the key.
            if (!result.Success) {
                if (FindSet(request->Key())) addWebRequestTask(request);
                return;
            }
            const CacheInfo info = transfer ? Revalidated(result.CacheInfo, *transfer) : result.CacheInfo;
            boardcastData(request, ESourceType::Disk, info, transfer, nullptr, result.Tag);
        });
}

// The arguments tell the routes apart: the origin passes a transfer, memory a finished result, and
// disk the local read plus, after a revalidation, the 304.
void WebCacher::boardcastData(const RequestPtr& request, ESourceType source, const CacheInfo& cacheInfo,
                              const std::shared_ptr<Transfer>& transfer, RequestDataPtr result,
                              const std::shared_ptr<Transfer>& local) {
    const std::string key = request->Key();
    auto it = _requests.find(key);
    if (it == _requests.end()) return;
    // Taken out before anyone is called back, so a callback that loads the key again starts a
    // fresh piece of work instead of joining this finished one.
    const std::shared_ptr<RequestSet> set = it->second;
    _requests.erase(it);

    bool error = false;
    int64_t code = 0;
    std::string errorText;
    // For a disk answer the local read decides about failure, while the code is the origin's if it
    // was asked: a local 200 confirmed by a 304 reports 304.
    if (local) {
        error = Utils::CheckError(*local);
        code = transfer ? transfer->Status() : local->Status();
        errorText = local->Error();
    } else if (transfer) {
        error = Utils::CheckError(*transfer);
        code = transfer->Status();
        errorText = transfer->Error();
    }
    std::string raw;
    // A memory hit arrives with its result ready, so its raw response stays empty. Otherwise the
    // first request's GetData converts the body once for all merged requests.
    if (!result) {
        const Transfer* from = local ? local.get() : transfer.get();
        if (from) {
            raw = from->Body();
            if (!error) {
                result = std::make_shared<RequestData>();
                result->CacheInfo = cacheInfo;
                result->SetData(request->GetData(*from), static_cast<int64_t>(raw.size()));
            }
        }
    }

    // One request that wants a cache is enough to store the result there, but the response headers
    // are obeyed only if all requests ask for it.
    bool anyMemory = false, anyDisk = false, allAsResponse = true;
    for (const auto& r : set->Requests) {
        anyMemory = anyMemory || r->MemoryCache();
        anyDisk = anyDisk || r->DiskCache();
        allAsResponse = allAsResponse && r->DiskCacheAsResponse();
    }
    if (error) {
        if (CacherSettings::ShowDebugInfo)
            Log::Debug(std::string("error:\n\t ") + SourceName(source) + " request \n\t key:" + key +
                       " \n\t url:" + request->FullUrl() + " \n\t info:" + errorText);
        result.reset();
    } else {
        if (source != ESourceType::Memory && anyMemory) _memoryCacher->Cache(key, result);
        if (transfer && anyDisk) {
            const std::string cc = Lower(transfer->ResponseHeader("Cache-Control").value_or(""));
            const bool storable = cc.find("no-store") == std::string::npos &&
                                  cc.find("no-cache") == std::string::npos && cc.find("max-age=0") == std::string::npos;
            // For example, "no-cache" keeps the answer off the disk when every request follows the
            // response; a single one that does not gets it stored for all.
            if (!allAsResponse || cc.empty() || storable) _diskCacher->Cache(key, *transfer);
        }
    }

    bool first = true;
    for (const auto& r : set->Requests) {
        r->SetResponseRaw(raw);
        r->SetSourceType(source);
        // Three merged requests answered by the origin count as two hits; answered from memory or
        // disk, they count as three.
        r->Data = result;
        // A merged request is a hit of the work the first one started.
        if (!(first && source == ESourceType::Origin)) addHit(source);
        first = false;
        r->OnCallback(!error, code, errorText);
    }
}

void WebCacher::addHit(ESourceType source) {
    _hitStat.AddHit("total");
    _hitStat.AddHit(SourceName(source));
}

// Withdraws one request. The underlying work is stopped only when it was the last one waiting; a
// request already answered has no set left and is ignored.
void WebCacher::Stop(const RequestPtr& request) {
    const std::string key = request->Key();
    auto set = FindSet(key);
    if (!set) return;
    auto& list = set->Requests;
    const auto at = std::find(list.begin(), list.end(), request);
    if (at == list.end()) return;
    if (list.size() == 1) {
        // Without a running transfer the work may be a disk read, so that is stopped. Work still
        // queued for a slot is left there, and startWebRequest drops it on finding no set.
        if (!set->WebRequest || set->WebRequest->IsDone()) {
            _diskCacher->Stop(key);
        } else {
            if (CacherSettings::ShowDebugInfo) Log::Debug("cancel origin request:" + request->FullUrl());
            set->WebRequest->Abort();
        }
    }
    // Removed before the callback, so a callback that loads the key again does not join the
    // cancelled work.
    list.erase(at);
    if (list.empty()) _requests.erase(key);
    if (!request->Data) request->OnCallback(false, 0, Request::ERR_CANCELED);
}

} // namespace Korvo::WebCache
