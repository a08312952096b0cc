#pragma once
// The timeline of one play: every cell model in beatmap order, with their timestamps and the
// number of scoring units of the whole song. It owns the models and a copy of the actions they
// stand for, so the hub may drop its beatmap without leaving the play dangling.
#include <cstdint>
#include <memory>
#include <vector>

#include "playroom/rules/BaseBeatmapCellModel.h"
#include "playroom/rules/BeatmapModel.h"

namespace Korvo::Game {

class GameStageDataProvider {
public:
    GameStageDataProvider() = default;
    // Builds the timeline of the given beatmap at once.
    explicit GameStageDataProvider(const BeatmapModel& beatmap);
    GameStageDataProvider(const GameStageDataProvider&) = delete;
    GameStageDataProvider& operator=(const GameStageDataProvider&) = delete;

    std::vector<std::unique_ptr<BaseBeatmapCellModel>> TimelineModels;
    std::vector<int32_t> Timestamps;
    int32_t BeatmapsCount = 0;
    int32_t NodeCount = 0;

    // Rebuilds from the beatmap of the play room (through the installed play room context); an
    // empty timeline when no beatmap is loaded.
    void Refresh();
    void Refresh(const BeatmapModel& beatmap);
    bool IsReady() const { return true; }

private:
    std::vector<BeatmapActionModel> _actions;
};

} // namespace Korvo::Game
