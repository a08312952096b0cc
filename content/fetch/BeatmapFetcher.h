#pragma once
// Fetches one content file of a stage: from the cache when it is there, else from the content
// store (then cached), and decrypts it with the key its file name carries. The loader makes one
// for the beatmap and one for the music.
//
// Failures yield none with `hasError` set and send one "loading"/"load" event whose label names
// the reason; only a download that throws and a failed write of the decrypted music raise to the
// awaiter. A stage's md5 that is not 32 hex digits (or a URL whose extension is not a plain one)
// is refused as a failed fetch before it can name a path.
//
// Main thread: every method and field; cache work and decryption go to worker threads. The
// fetcher must outlive the tasks it returns.
#include "content/fetch/FetchSupport.h"
#include "content/fetch/FileFetcher.h"
#include "content/records/RemoteLocationModel.h"
#include "content/records/StageModel.h"
#include "platform/core/Task.h"
#include "platform/crypto/Bytes.h"
#include "playroom/rules/BeatmapModel.h"

#include <memory>
#include <optional>
#include <string>

namespace Korvo::Game {

class BeatmapFetcher {
public:
    // Labels of the failure event.
    static constexpr const char* kFetchNetFileFail = "fetch_net_file_fail";
    static constexpr const char* kCacheReadFail = "cache_read_fail";
    static constexpr const char* kCacheWriteFail = "cache_write_fail";
    static constexpr const char* kDecryptorFail = "decryptor_fail";
    static constexpr const char* kDeserializeJsonFail = "deserialize_json_fail";
    static constexpr const char* kWriteDecryptorDataFail = "write_decryptor_data_fail";

    std::shared_ptr<FileFetcher> fileFetcher;
    std::optional<RemoteLocationModel> remoteLocationModel;
    bool canceled = false;
    bool hasError = false;
    // Time-out of the download (tests shorten it).
    int64_t downloadTimeoutMs = FileFetcher::kTimeoutMs;

    // The beatmap record as read (actions not yet numbered), or none.
    Quorlin::Platform::Task<std::optional<BeatmapModel>> FetchBeatmap(StageModel model, RemoteLocationModel rlModel,
                                                                     FetchProgress progress = {});
    // "file://" + the decrypted music file, or none.
    Quorlin::Platform::Task<std::optional<std::string>> FetchBPMDPath(StageModel model, RemoteLocationModel rlModel,
                                                                     FetchProgress progress = {});
    // The encrypted bytes, from the cache or downloaded (and then cached), or none.
    Quorlin::Platform::Task<std::optional<Quorlin::Platform::Bytes>>
    FetchBinaryDataAsync(StageModel model, RemoteLocationModel rlModel, FetchProgress progress = {});

    // Stops this fetch: a running download is aborted, and every later step yields none.
    void Cancel();
    void TryDeleteInvaildData(const RemoteLocationModel& rlModel);
    void ReportFail(const StageModel& model, const RemoteLocationModel& rlModel, const std::string& label);

    // Where the decrypted music of the stage being loaded goes (one file, overwritten by every
    // load).
    static std::string DecryptedMusicPath();
};

} // namespace Korvo::Game
