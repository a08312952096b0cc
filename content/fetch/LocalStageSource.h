#pragma once
// The beatmap and the music of a stage kept on the device (My music), for the loader: read from
// the store by the stage's ids, decrypted, the music written to the temporary music file. The
// locations in the stage record are never opened: a record is data anyone could have edited,
// and only the store decides which of its files belongs to an id. No network is involved.
#include <filesystem>
#include <optional>
#include <string>

#include "content/records/StageModel.h"
#include "playroom/rules/BeatmapModel.h"

namespace Korvo::Game {

struct LocalStageFiles {
    std::optional<BeatmapModel> beatmap;  // as read, actions not numbered
    std::optional<std::string> musicPath; // "file://" + the temporary music file
    std::string failure;                  // why a part is missing, for the log
};

class LocalStageSource {
public:
    // File work: run it on a worker. `storeRoot` is the store's folder, `musicFile` the
    // temporary music file to write. A stage the store does not hold, a file that does not
    // decrypt or a beatmap that does not parse leave the part empty.
    static LocalStageFiles Read(const std::filesystem::path& storeRoot, const StageModel& stage,
                                const std::string& musicFile);
};

} // namespace Korvo::Game
