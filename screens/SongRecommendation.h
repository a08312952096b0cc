#pragma once
// The songs suggested after a play: same genre before other genres, locked before unlocked, in
// catalogue order, never the song just played nor a song without any difficulty.
#include "content/records/AudioModel.h"
#include "content/records/StageMetaModel.h"

#include <memory>
#include <vector>

namespace Korvo::Game {

class SongRecommendation {
public:
    static constexpr size_t kMaxSongs = 10;

    // The genre compared is that of the song's first difficulty, not the song's own field.
    static std::vector<std::shared_ptr<AudioModel>> Suggest(const std::vector<std::shared_ptr<AudioModel>>& catalogue,
                                                            const StageMetaModel& current, size_t maxSongs);
};

} // namespace Korvo::Game
