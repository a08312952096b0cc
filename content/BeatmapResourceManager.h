#pragma once
// Brings the beatmap and the music of a stage to the play room. The music is always handed on
// as one temporary file in the persistent data directory, whether it was downloaded or is the
// built-in tutorial song.
#include <optional>
#include <string>

#include "content/StageModel.h"
#include "platform/core/Singleton.h"
#include "platform/core/Task.h"

namespace Korvo::Game {

class BeatmapResourceManager : public Korvo::Utility::Singleton<BeatmapResourceManager> {
public:
    BeatmapResourceManager();

    std::optional<StageModel> fetchingModel; // the stage being fetched
    std::string persistentDataPath;          // read when the manager is made

    // persistentDataPath + "/korvobpmdtmp".
    std::string PlayingBPMDPath() const;
    // "file://" + PlayingBPMDPath() when that file exists, else none.
    static std::optional<std::string> LatelyBPMDPath();

    // Writes the tutorial music of the current language to the temporary music file (on a
    // worker) and yields its address. Fails when the music asset is missing, rather than hand
    // on whatever song an earlier play left in the file.
    Quorlin::Platform::Task<std::optional<std::string>> PrepareBeginnerBPMD();
};

} // namespace Korvo::Game
