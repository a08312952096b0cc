/*
 * Fetches one stage file, decrypts it and turns it into a beatmap record or a playable music file.
 * FetchBeatmap and FetchBPMDPath both start with FetchBinaryDataAsync, which tries the cache, then
 * the download, then stores what it downloaded. Disk work runs in lambdas on a worker, while
 * fields, reports and progress are handled between the awaits. The canceled flag is looked at
 * again after the waits, because Cancel can run while a task is suspended.
 */
#include "content/fetch/BeatmapFetcher.h"

#include "content/fetch/CacheManager.h"
#include "content/fetch/DecryptorUtils.h"
#include "content/fetch/URIHelper.h"
#include "platform/core/DiskSpace.h"
#include "platform/core/Log.h"
#include "platform/core/WorkerPool.h"
#include "platform/crypto/Md5.h"
#include "playroom/rules/StageJsonParser.h"
#include "services/ExceptionHelper.h"
#include "services/NetSettings.h"
#include "services/ServiceHooks.h"
#include "services/Tracker.h"

#include <stdexcept>

namespace Korvo::Game {

using namespace Quorlin::Platform;

namespace {

struct CacheName {
    std::string md5;
    std::string fileType;
    bool valid = false;
};

// The single place where a location becomes a cache name. A missing md5 or URL becomes an empty
// string, which fails the checks, so an incomplete record is refused just like a malformed one.
CacheName CacheNameOf(const RemoteLocationModel& rl) {
    CacheName n;
    n.md5 = rl.md5.value_or("");
    n.fileType = URIHelper::GetExtensionWithoutDot(rl.url.value_or(""));
    n.valid = CacheManager::IsValidMd5(n.md5) && CacheManager::IsValidFileType(n.fileType);
    return n;
}

// Result of the worker's cache lookup. The error travels as a value, so the awaiting side can
// report it and carry on; both members empty means a plain cache miss.
struct CacheLookup {
    std::optional<Bytes> bytes;
    std::exception_ptr readError;
};

} // namespace

std::string BeatmapFetcher::DecryptedMusicPath() {
    return CacheManager::persistentDataPath() + "/" + CacheManager::kDecryptedMusicFileName;
}

Task<std::optional<Bytes>> BeatmapFetcher::FetchBinaryDataAsync(StageModel model, RemoteLocationModel rlModel,
                                                                FetchProgress progress) {
    if (canceled) co_return std::nullopt;
    const CacheName name = CacheNameOf(rlModel);
    if (!name.valid) {
        // The server chose these; as a path they could point anywhere. Nothing is read or written.
        Log::Warning("BeatmapFetcher >> refused cache name \"" + name.md5 + "." + name.fileType + "\" of " +
                     rlModel.url.value_or(""));
        hasError = true;
        co_return std::nullopt;
    }

    // Captures the name by value, since it runs on another thread. An entry that cannot be read is
    // deleted, so it does not fail again on the next load.
    auto lookup = [name]() {
        CacheLookup result;
        try {
            if (CacheManager::FileExist(name.md5, name.fileType)) result.bytes = CacheManager::Read(name.md5, name.fileType);
        } catch (...) {
            result.readError = std::current_exception();
            try {
                CacheManager::Delete(name.md5, name.fileType);
            } catch (...) {
                // Reported with the read error; the next fetch overwrites the entry anyway.
            }
        }
        return result;
    };
    auto lookupTask = RunOnWorker(std::move(lookup));
    CacheLookup cached = co_await lookupTask;
    // A failed read is reported but does not end the fetch: bytes is empty in that case, so the
    // code goes on to the download.
    if (cached.readError) {
        ReportFail(model, rlModel, kCacheReadFail);
        ExceptionHelper::Handle(cached.readError, ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
    }
    if (cached.bytes) {
        if (progress) progress(1.0f);
        co_return std::move(cached.bytes);
    }

    // Cancel may have run during the lookup, when there was no download yet for it to abort.
    if (canceled) co_return std::nullopt;
    std::exception_ptr downloadError;
    std::shared_ptr<FileFetcher> download;
    try {
        download = std::make_shared<FileFetcher>(Korvo::Utility::NetSettings::ContentUrl(rlModel.url.value_or("")));
        download->timeoutMs = downloadTimeoutMs;
        // Publishing the fetcher lets Cancel reach it. The local pointer keeps it alive until the
        // await ends, even though Cancel resets the field.
        fileFetcher = download;
        auto downloadTask = download->StartAsync(progress);
        co_await downloadTask;
    } catch (...) {
        downloadError = std::current_exception();
    }
    if (downloadError) {
        ReportFail(model, rlModel, kFetchNetFileFail);
        ExceptionHelper::Handle(downloadError, ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
        // Unlike cache trouble, a download that throws is passed on to the awaiter after it has
        // been reported.
        std::rethrow_exception(downloadError);
    }
    // An empty response counts as a failure and is never cached.
    if (download->hasError || !download->responseData || download->responseData->empty()) {
        hasError = true;
        co_return std::nullopt;
    }
    // Shared with the store lambda, so the worker writes from the same buffer without a copy. It
    // may be moved out at the end only because the store task has been awaited by then.
    auto data = std::make_shared<Bytes>(std::move(*download->responseData));
    download->responseData.reset();
    // The bytes are complete but are not cached after a cancel. FetchBeatmap and FetchBPMDPath
    // check the flag themselves and drop them.
    if (canceled) co_return std::move(*data);

    // Returns the error instead of throwing. After a failed write the entry is deleted as well,
    // and a failure of that deletion is ignored in favour of the first error.
    auto store = [name, data]() -> std::exception_ptr {
        try {
            CacheManager::Write(name.md5, name.fileType, *data);
            return nullptr;
        } catch (...) {
            std::exception_ptr error = std::current_exception();
            try {
                CacheManager::Delete(name.md5, name.fileType);
            } catch (...) {
            }
            return error;
        }
    };
    auto storeTask = RunOnWorker(std::move(store));
    std::exception_ptr writeError = co_await storeTask;
    // The data is in memory, so a failed cache write costs only a new download next time.
    if (writeError) {
        ReportFail(model, rlModel, kCacheWriteFail);
        ExceptionHelper::Handle(writeError, ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
    }
    co_return std::move(*data);
}

Task<std::optional<BeatmapModel>> BeatmapFetcher::FetchBeatmap(StageModel model, RemoteLocationModel rlModel,
                                                               FetchProgress progress) {
    remoteLocationModel = rlModel;
    auto fetchTask = FetchBinaryDataAsync(model, rlModel, std::move(progress));
    std::optional<Bytes> bytes = co_await fetchTask;
    if (!bytes) co_return std::nullopt;
    if (canceled) co_return std::nullopt;
    // The decryptor needs the file name as well as the bytes, so it is taken from the URL and not
    // from the md5 cache name.
    const std::string fileName = URIHelper::GetFileName(rlModel.url.value_or(""));

    std::optional<std::string> text;
    std::exception_ptr decryptError;
    try {
        auto decryptTask = DecryptorUtils::DecryptorToStringAsync(fileName, std::move(*bytes));
        text = co_await decryptTask;
    } catch (...) {
        decryptError = std::current_exception();
    }
    if (decryptError) ExceptionHelper::Handle(decryptError, ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
    // A decryptor that throws, one that yields none and one that yields empty text all end here;
    // only the first has an exception to handle above.
    if (!text || text->empty()) {
        // A damaged file would fail the same way forever; drop it so the next try downloads it.
        TryDeleteInvaildData(rlModel);
        ReportFail(model, rlModel, kDecryptorFail);
        hasError = true;
        co_return std::nullopt;
    }

    std::string error;
    std::optional<BeatmapModel> beatmap = StageJsonParser::Read(*text, &error);
    if (!beatmap) {
        // The file decrypted, so it is what the store holds; it stays cached.
        ExceptionHelper::Handle(std::runtime_error("beatmap " + fileName + " is not a valid beatmap: " + error),
                                ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
        ReportFail(model, rlModel, kDeserializeJsonFail);
        hasError = true;
        co_return std::nullopt;
    }
    // The digest covers the decrypted text, so it differs from the md5 in the location record,
    // which names the encrypted file in the cache.
    beatmap->sourceDigest = Quorlin::Platform::Md5::Compute(Quorlin::Platform::AsBytes(*text));
    co_return beatmap;
}

Task<std::optional<std::string>> BeatmapFetcher::FetchBPMDPath(StageModel model, RemoteLocationModel rlModel,
                                                              FetchProgress progress) {
    remoteLocationModel = rlModel;
    auto fetchTask = FetchBinaryDataAsync(model, rlModel, std::move(progress));
    std::optional<Bytes> bytes = co_await fetchTask;
    if (!bytes) co_return std::nullopt;
    if (canceled) co_return std::nullopt;
    const std::string fileName = URIHelper::GetFileName(rlModel.url.value_or(""));

    std::optional<Bytes> music;
    std::exception_ptr decryptError;
    try {
        auto decryptTask = DecryptorUtils::DecryptorAsync(fileName, std::move(*bytes));
        music = co_await decryptTask;
    } catch (...) {
        decryptError = std::current_exception();
    }
    if (decryptError) ExceptionHelper::Handle(decryptError, ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
    if (!music || music->empty()) {
        TryDeleteInvaildData(rlModel);
        ReportFail(model, rlModel, kDecryptorFail);
        hasError = true;
        co_return std::nullopt;
    }
    // Last check before the shared music file is overwritten, so a load cancelled during
    // decryption leaves that file alone.
    if (canceled) co_return std::nullopt;

    const std::string path = DecryptedMusicPath();
    auto plain = std::make_shared<Bytes>(std::move(*music));
    std::exception_ptr writeError;
    try {
        // The atomic write replaces the previous song in one step; a failed write leaves the
        // earlier file as it was.
        auto write = [path, plain]() { CacheManager::WriteFileAtomically(path, *plain); };
        auto writeTask = RunOnWorker(std::move(write));
        co_await writeTask;
    } catch (...) {
        writeError = std::current_exception();
    }
    if (writeError) {
        ReportFail(model, rlModel, kWriteDecryptorDataFail);
        // There is no file to hand on, so the error goes to the awaiter. The encrypted entry stays
        // in the cache, as it decrypted correctly.
        std::rethrow_exception(writeError);
    }
    co_return "file://" + path;
}

// The flag is set first, so a fetch resumed by the aborted download already sees it. With no
// download running, the flag alone stops the later steps.
void BeatmapFetcher::Cancel() {
    canceled = true;
    if (fileFetcher) fileFetcher->Cancel();
    fileFetcher.reset();
    remoteLocationModel.reset();
}

void BeatmapFetcher::TryDeleteInvaildData(const RemoteLocationModel& rlModel) {
    const CacheName name = CacheNameOf(rlModel);
    // An invalid name never had an entry, and CacheManager::Delete would throw on it.
    if (!name.valid) return;
    try {
        CacheManager::Delete(name.md5, name.fileType);
    } catch (const std::exception& e) {
        ExceptionHelper::Handle(e, ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
    }
}

// Sends one event with the stage and location details. If the free space cannot be read, the event
// still goes out with 0 megabytes; missing ids go out as empty strings.
void BeatmapFetcher::ReportFail(const StageModel& model, const RemoteLocationModel& rlModel, const std::string& label) {
    int64_t freeMb = 0;
    try {
        freeMb = DiskSpace::FreeMegabytes(CacheManager::persistentDataPath());
    } catch (const std::exception& e) {
        ExceptionHelper::Handle(e, ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
    }
    auto& hooks = Korvo::Utility::ServiceHooks::Current();
    const std::string udid = hooks.udid ? hooks.udid() : std::string();
    const std::string sid = model.stage ? model.stage->sid.value_or("") : std::string();
    Korvo::Game::Tracker::Extra extra = Korvo::Game::Tracker::Extra::object();
    extra["free_disk_spacce"] = freeMb;
    extra["udid"] = udid;
    extra["sid"] = sid;
    extra["url"] = rlModel.url.value_or("");
    extra["md5"] = rlModel.md5.value_or("");
    Korvo::Game::Tracker::Send("loading", "load", label, std::nullopt, std::nullopt, extra);
}

} // namespace Korvo::Game
