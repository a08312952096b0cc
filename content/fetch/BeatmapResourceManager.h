#pragma once
// Brings the beatmap and the music of a stage to the play room: from the content store, both at
// once, through two BeatmapFetchers (cache first, then download, then decryption), or the
// built-in tutorial song. The music is always handed on as one temporary file in the persistent
// data directory. The loading scene is its only caller; one load runs at a time.
//
// Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "content/fetch/BeatmapFetcher.h"
#include "content/fetch/FetchSupport.h"
#include "content/records/StageModel.h"
#include "services/Singletons.h"
#include "platform/core/Task.h"
#include "playroom/rules/BeatmapModel.h"

namespace Korvo::Game {

class BeatmapResourceManager : public Korvo::Utility::Singleton<BeatmapResourceManager> {
public:
    using FetchResult = std::pair<std::optional<BeatmapModel>, std::optional<std::string>>;

    // The fetchers of the load in progress and its stage; empty between loads.
    std::shared_ptr<BeatmapFetcher> bpmFetcher;
    std::shared_ptr<BeatmapFetcher> bpmdFetcher;
    std::optional<StageModel> fetchingModel;

    // The app's persistent data directory (read when the manager is made), which is also the
    // directory of the file cache.
    std::string persistentDataPath;

    BeatmapResourceManager();

    // Runs the beatmap fetch and the music fetch of `sm` at the same time and waits for both:
    // (the beatmap as read, actions not numbered; "file://" + the decrypted music file). Either
    // is none when its fetch failed; an exception of either fetch fails the whole operation, but
    // only after both have ended, so nothing of this load is still running when the caller hears
    // of the failure. A stage of My music (its song id has the store's shape) is read from the
    // store under persistentDataPath by its ids, without any network.
    Quorlin::Platform::Task<FetchResult> FetchAsync(StageModel sm, FetchProgress beatmapProgress = {},
                                                    FetchProgress beatmapDataProgress = {});

    // Cancels both fetchers of the running load (a running download is aborted, later steps
    // yield none) and forgets them and the stage. Nothing happens without a running load.
    void Cancel();

    // persistentDataPath + "/korvobpmdtmp": the temporary file the decrypted music of the
    // current stage is written to.
    std::string PlayingBPMDPath() const;
    // "file://" + PlayingBPMDPath() when that file exists, else none.
    static std::optional<std::string> LatelyBPMDPath();

    // Writes the tutorial music of the current language to the temporary music file (on a
    // worker) and yields its address. Fails when the music asset is missing, rather than hand
    // on whatever song an earlier play left in the file.
    Quorlin::Platform::Task<std::optional<std::string>> PrepareBeginnerBPMD();

private:
    // Bumped by every FetchAsync and Cancel: a load that ends after it was cancelled (or
    // replaced by a newer one) must not clear the fields of the load that followed it.
    uint64_t _generation = 0;
};

} // namespace Korvo::Game
