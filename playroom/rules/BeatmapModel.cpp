/*
 * Numbers actions by list position, from 0, and overwrites their tempo with the beatmap's.
 */
#include "playroom/rules/BeatmapModel.h"

namespace Korvo::Game {

void BeatmapModel::NumberActions() {
    for (std::size_t i = 0; i < actions.size(); ++i) {
        actions[i].nodeID = static_cast<int32_t>(i);
        actions[i].bpm = bpm;
    }
}

} // namespace Korvo::Game
