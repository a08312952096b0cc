/*
 * Runs the load of one stage and makes sure its music ends up in the single temporary file the
 * play room uses. FetchAsync either reads a song of the player's own from disk or runs two
 * fetchers side by side; PrepareBeginnerBPMD writes the tutorial song to the same file. Each load
 * remembers the value of _generation it started with and compares it after waiting, to learn
 * whether it is still the current one.
 */
#include "content/fetch/BeatmapResourceManager.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

#include "content/hub/BeginnerGuiderHelper.h"
#include "content/fetch/CacheManager.h"
#include "content/fetch/LocalStageSource.h"
#include "content/local/MyMusicStore.h"
#include "platform/core/Log.h"
#include "platform/core/AppPaths.h"
#include "platform/core/WorkerPool.h"

namespace Korvo::Game {

using Quorlin::Platform::Task;

namespace {

// Temporary sibling, then rename: the play room never opens a half-written song.
void WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Next to the target, so the rename stays within one directory and replaces the old song in a
    // single step.
    const std::string temp = path + ".part-" + std::to_string(static_cast<long>(::getpid()));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        // The stream does not throw by itself; this one check after the flush covers a failed
        // open, write or flush.
        if (!out) {
            std::remove(temp.c_str());
            throw std::runtime_error("cannot write the music file " + path);
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        throw std::runtime_error("cannot write the music file " + path);
    }
}

} // namespace

BeatmapResourceManager::BeatmapResourceManager()
    : persistentDataPath(Quorlin::Platform::AppPaths::PersistentDataPath()) {}

Task<BeatmapResourceManager::FetchResult> BeatmapResourceManager::FetchAsync(StageModel sm,
                                                                             FetchProgress beatmapProgress,
                                                                             FetchProgress beatmapDataProgress) {
    // Makes an earlier load that is still waiting stale: with 4 stored there and 5 here, it no
    // longer clears the fields.
    const uint64_t generation = ++_generation;
    fetchingModel = sm;
    if (MyMusicStore::IsStoreStage(sm)) {
        // A song of the player's own: everything is on the device, read by the stage's ids.
        const std::filesystem::path root = std::filesystem::path(persistentDataPath) / MyMusicStore::FolderName;
        // PlayingBPMDPath is evaluated here, before the worker starts, and the lambda owns copies
        // of everything, so the worker does not touch the manager.
        auto read = [root, sm, musicFile = PlayingBPMDPath()] { return LocalStageSource::Read(root, sm, musicFile); };
        auto reading = Quorlin::Platform::RunOnWorker(std::move(read));
        LocalStageFiles files = co_await reading;
        if (!files.failure.empty()) Quorlin::Platform::Log::Warning("BeatmapResourceManager >> " + files.failure);
        // False once Cancel or another FetchAsync has run during the read; the fields then belong
        // to someone else and stay untouched.
        const bool current = generation == _generation;
        if (current) fetchingModel.reset();
        // A cancelled load yields nothing, as a cancelled download does.
        if (!current) co_return FetchResult{};
        if (beatmapProgress) beatmapProgress(1.0f);
        if (beatmapDataProgress) beatmapDataProgress(1.0f);
        co_return FetchResult{std::move(files.beatmap), std::move(files.musicPath)};
    }
    // Local owners: Cancel() drops the fields, but the fetchers must outlive their tasks.
    auto bpm = std::make_shared<BeatmapFetcher>();
    auto bpmd = std::make_shared<BeatmapFetcher>();
    bpmFetcher = bpm;
    bpmdFetcher = bpmd;

    const RemoteLocationModel beatmapLocation =
        sm.stage && sm.stage->beatmap ? *sm.stage->beatmap : RemoteLocationModel{};
    const RemoteLocationModel musicLocation =
        sm.stage && sm.stage->beatmapData ? *sm.stage->beatmapData : RemoteLocationModel{};

    // Both start here (tasks start eagerly) and run side by side.
    auto beatmapTask = bpm->FetchBeatmap(sm, beatmapLocation, std::move(beatmapProgress));
    auto musicTask = bpmd->FetchBPMDPath(sm, musicLocation, std::move(beatmapDataProgress));

    std::exception_ptr failure;
    std::optional<BeatmapModel> beatmap;
    std::optional<std::string> path;
    // Each task has its own try block, so a failing beatmap does not skip the wait for the music.
    // If both throw, the beatmap's exception is the one kept.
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

    // Cleared before the rethrow, so a failed load does not leave its fetchers and stage behind.
    if (generation == _generation) {
        bpmFetcher.reset();
        bpmdFetcher.reset();
        fetchingModel.reset();
    }
    if (failure) std::rethrow_exception(failure);
    co_return FetchResult{std::move(beatmap), std::move(path)};
}

void BeatmapResourceManager::Cancel() {
    // A local load has no fetchers and shows only through fetchingModel, so all three are checked.
    // An idle call leaves _generation unchanged.
    if (!bpmFetcher && !bpmdFetcher && !fetchingModel) return;
    ++_generation;
    if (bpmFetcher) bpmFetcher->Cancel();
    if (bpmdFetcher) bpmdFetcher->Cancel();
    bpmFetcher.reset();
    bpmdFetcher.reset();
    fetchingModel.reset();
}

// Built from this object's own directory, while BeatmapFetcher asks CacheManager for its path.
// Both must name the same directory for LatelyBPMDPath to find the music a fetch wrote.
std::string BeatmapResourceManager::PlayingBPMDPath() const {
    return persistentDataPath + "/" + CacheManager::kDecryptedMusicFileName;
}

std::optional<std::string> BeatmapResourceManager::LatelyBPMDPath() {
    const std::string path = Instance().PlayingBPMDPath();
    std::error_code ec;
    // The error_code overload does not throw; a path that cannot be examined counts as having no
    // file.
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    return "file://" + path;
}

Task<std::optional<std::string>> BeatmapResourceManager::PrepareBeginnerBPMD() {
    auto music = BeginnerGuiderHelper::GetBPMDAsync();
    auto bytes = co_await music;
    // Thrown before anything is written, so the temporary file is not touched in this case.
    if (!bytes) throw std::runtime_error("the tutorial music is missing from the packaged assets");
    const std::string path = PlayingBPMDPath();
    // Named locals, not temporaries: g++ 12 may destroy a temporary inside co_await twice.
    auto write = [path, data = std::move(*bytes)] { WriteWhole(path, data); };
    auto writing = Quorlin::Platform::RunOnWorker(std::move(write));
    co_await writing;
    co_return LatelyBPMDPath();
}

} // namespace Korvo::Game
