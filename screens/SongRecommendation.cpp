/*
 * Sorts the playable songs of a catalogue into four groups by genre and lock state, then empties
 * the groups in order into one list until maxSongs is reached. Each group keeps the catalogue's
 * order.
 */
#include "screens/SongRecommendation.h"

#include <array>
#include <unordered_set>

namespace Korvo::Game {

namespace {
const StageModel* FirstDifficulty(const AudioModel& song) {
    for (const auto* stage : {&song.easy, &song.normal, &song.hard})
        if (*stage) return &**stage;
    return nullptr;
}
} // namespace

std::vector<std::shared_ptr<AudioModel>>
SongRecommendation::Suggest(const std::vector<std::shared_ptr<AudioModel>>& catalogue, const StageMetaModel& current,
                            size_t maxSongs) {
    // 0: same genre, locked; 1: same genre, unlocked; 2: other genre, locked; 3: other genre, unlocked.
    std::array<std::vector<const std::shared_ptr<AudioModel>*>, 4> groups;
    for (const auto& song : catalogue) {
        if (!song || song->aid == current.aid) continue;
        const StageModel* first = FirstDifficulty(*song);
        if (!first) continue; // a song that cannot be played is never suggested
        // A difficulty without stage data counts as genre 0.
        const int32_t genre = first->stage ? first->stage->genre : 0;
        // A song without a restriction record counts as locked. Example: another genre, unlocked,
        // gives group 2 + 1 = 3.
        const bool unlocked = song->restriction && song->restriction->unlockStatus;
        groups[(genre == current.genre ? 0 : 2) + (unlocked ? 1 : 0)].push_back(&song);
    }
    std::vector<std::shared_ptr<AudioModel>> result;
    std::unordered_set<std::string> taken;
    for (const auto& group : groups) {
        for (const auto* song : group) {
            if (result.size() >= maxSongs) return result;
            // An id already taken is skipped; a song without an id cannot be compared and stays
            // in.
            if ((*song)->aid && !taken.insert(*(*song)->aid).second) continue;
            result.push_back(*song);
        }
    }
    return result;
}

} // namespace Korvo::Game
