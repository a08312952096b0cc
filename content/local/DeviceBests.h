#pragma once
// The best progress and score this device has played on each stage, kept in the settings store
// ("quorlin.device_bests", a JSON object by stage id). The server counts a play only once it has
// verified the play's replay, and a play it cannot verify never counts there; what the player has
// played still shows as theirs: the catalogue and the loading scene raise the server's record to
// this one. Bounded: past kMaxStages the lowest-scoring entries go first.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/records/Achievement.h"
#include "content/records/AudioModel.h"

namespace Korvo::Game {

class DeviceBests {
public:
    static constexpr const char* kKey = "quorlin.device_bests";
    static constexpr std::size_t kMaxStages = 2000;

    // Raises the stored best of `sid` to `best` and saves the store.
    static void Record(const std::string& sid, const Achievement& best);
    static std::optional<Achievement> Of(const std::string& sid);
    // Raises every stage of `songs` to this device's best of it.
    static void RaiseAll(const std::vector<std::shared_ptr<AudioModel>>& songs);
};

} // namespace Korvo::Game
