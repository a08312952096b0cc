/*
 * Turns a beatmap into the timeline of one play. Refresh first copies the actions, then counts
 * taps per timestamp, then builds the models and finally derives the timestamps and unit total
 * from them. Each step reads the result of the one before, so their order matters.
 */
#include "playroom/rules/GameStageDataProvider.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "playroom/rules/BeatmapCellHelper.h"
#include "playroom/rules/PlayRoomContext.h"

namespace Korvo::Game {

GameStageDataProvider::GameStageDataProvider(const BeatmapModel& beatmap) { Refresh(beatmap); }

void GameStageDataProvider::Refresh() {
    const IPlayRoomContext* context = PlayRoomContext::Current();
    const BeatmapModel* beatmap = context ? context->Beatmap() : nullptr;
    Refresh(beatmap ? *beatmap : BeatmapModel{});
}

void GameStageDataProvider::Refresh(const BeatmapModel& beatmap) {
    // Models point into _actions, so they go first.
    TimelineModels.clear();
    Timestamps.clear();
    NodeCount = 0;
    _actions = beatmap.actions;
    // The size is held to the int32 range before the cast, so the count cannot turn negative.
    BeatmapsCount = static_cast<int32_t>(std::min<size_t>(_actions.size(), std::numeric_limits<int32_t>::max()));

    // Two taps at one time are a dual press; a hold sharing that time is marked with them.
    std::unordered_map<int32_t, int32_t> tapsAt;
    tapsAt.reserve(_actions.size());
    for (const auto& a : _actions) {
        if (BaseBeatmapCellModel::GenCellType(a) == CellType::SingleHit) ++tapsAt[a.ts];
    }

    TimelineModels.reserve(_actions.size());
    for (const auto& a : _actions) {
        if (a.nodeType() != NodeType::Single) continue;
        // With two taps at 1000 the count is 2 and each cell there is dual; one tap and one hold
        // at 1000 give a count of 1, so neither is.
        const auto found = tapsAt.find(a.ts);
        const bool dual = found != tapsAt.end() && found->second > 1;
        TimelineModels.push_back(BeatmapCellHelper::GenCellModel(a, InitUserInfo{false, dual, std::nullopt}));
    }

    Timestamps.reserve(TimelineModels.size());
    int64_t nodes = 0;
    for (const auto& m : TimelineModels) {
        // Pushed in model order, so index i here belongs to TimelineModels[i].
        Timestamps.push_back(m->Model.ts);
        nodes += m->CheckPointCount();
    }
    NodeCount = static_cast<int32_t>(std::min<int64_t>(nodes, std::numeric_limits<int32_t>::max()));
}

} // namespace Korvo::Game
