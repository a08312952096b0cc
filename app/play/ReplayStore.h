#pragma once
// The replays a player's plays leave in the data folder ("replays/"): one file per play, named by
// the time it was kept, at most a bounded number (the oldest go first), each written atomically
// so a crash leaves whole files only.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "playroom/replay/Replay.h"

namespace Quorlin::Play {

class ReplayStore {
public:
    static constexpr size_t kMaxReplays = 50;
    static constexpr const char* kExtension = ".qrpl";

    explicit ReplayStore(std::filesystem::path dir, size_t maxReplays = kMaxReplays);

    // Writes the replay and removes the oldest beyond the bound; the path written. Throws
    // Korvo::Replay::ReplayError when the file cannot be written.
    std::filesystem::path Keep(const Korvo::Replay::Replay& replay, int64_t nowMs);
    // The kept replays, oldest first.
    std::vector<std::filesystem::path> List() const;

private:
    std::filesystem::path _dir;
    size_t _max;
};

} // namespace Quorlin::Play
