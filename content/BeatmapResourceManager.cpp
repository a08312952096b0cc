/*
 * Fetches a stage's beatmap and its music side by side and hands both back as one result.
 * FetchAsync starts two fetchers, waits for both and then clears the fields that Cancel uses to
 * reach them. A generation counter, raised by FetchAsync and by Cancel, tells a resumed fetch
 * whether those fields are still its own. The decrypted music is passed on by path.
 */
#include "content/BeatmapResourceManager.h"

#include <exception>
#include <filesystem>

#include "content/CacheManager.h"

namespace Korvo::Game {

using Quorlin::Platform::Task;

std::string BeatmapResourceManager::persistentDataPath() { return CacheManager::persistentDataPath(); }

Task<BeatmapResourceManager::FetchResult> BeatmapResourceManager::FetchAsync(StageModel sm,
                                                                             FetchProgress beatmapProgress,
                                                                             FetchProgress beatmapDataProgress) {
    const uint64_t generation = ++_generation;
    fetchingModel = sm;
    // Local owners: Cancel() drops the fields, but the fetchers must outlive their tasks.
    auto bpm = std::make_shared<BeatmapFetcher>();
    auto bpmd = std::make_shared<BeatmapFetcher>();
    bpmFetcher = bpm;
    bpmdFetcher = bpmd;

    // A stage without this location yields an empty one, which goes to the fetcher as it is.
    const RemoteLocationModel beatmapLocation =
        sm.stage && sm.stage->beatmap ? *sm.stage->beatmap : RemoteLocationModel{};
    const RemoteLocationModel musicLocation =
        sm.stage && sm.stage->beatmapData ? *sm.stage->beatmapData : RemoteLocationModel{};

    // Both start here (tasks start eagerly) and run side by side.
    auto beatmapTask = bpm->FetchBeatmap(sm, beatmapLocation, std::move(beatmapProgress));
    auto musicTask = bpmd->FetchBPMDPath(sm, musicLocation, std::move(beatmapDataProgress));

    // A failure is held back until both tasks have ended, because leaving early would destroy a
    // fetcher whose task still runs. If both fail, the beatmap's error is the one rethrown.
    std::exception_ptr failure;
    std::optional<BeatmapModel> beatmap;
    std::optional<std::string> path;
    try {
        beatmap = co_await beatmapTask;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        path = co_await musicTask;
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }

    // After Cancel or a newer FetchAsync the numbers differ, and the fields are left alone because
    // they may belong to the newer fetch.
    if (generation == _generation) {
        bpmFetcher.reset();
        bpmdFetcher.reset();
        fetchingModel.reset();
    }
    if (failure) std::rethrow_exception(failure);
    co_return FetchResult{std::move(beatmap), std::move(path)};
}

void BeatmapResourceManager::Cancel() {
    if (!bpmFetcher && !bpmdFetcher && !fetchingModel) return;
    // Raised before the fetchers are cancelled, so a fetch that resumes from here on sees that it
    // is outdated.
    ++_generation;
    if (bpmFetcher) bpmFetcher->Cancel();
    if (bpmdFetcher) bpmdFetcher->Cancel();
    bpmFetcher.reset();
    bpmdFetcher.reset();
    fetchingModel.reset();
}

std::string BeatmapResourceManager::PlayingBPMDPath() const { return BeatmapFetcher::DecryptedMusicPath(); }

std::optional<std::string> BeatmapResourceManager::LatelyBPMDPath() {
    const std::string path = BeatmapFetcher::DecryptedMusicPath();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    return "file://" + path;
}

} // namespace Korvo::Game
