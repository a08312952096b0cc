#pragma once
// The cell spawner of one play room. Once per frame it puts the cells that are due on the stage
// (at most four per frame), each with a view from the pool (a new one only when the pool has none
// of its kind and key value), and takes views whose cell is over back into the pool. It also sends
// the one-time attribution event of a player's first fifteen seconds in any song.
//
// It holds the play room controller weakly: every operation does nothing once it has gone.
// Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "playroom/rules/BaseBeatmapCellModel.h"
#include "playroom/rules/BeatmapModel.h"
#include "playroom/rules/GameStageDataProvider.h"
#include "playroom/view/cells/CellReusePool.h"
#include "playroom/view/cells/ICellStage.h"

namespace Korvo::Game {

class BeatmapCellView;

// Up to four timeline indices, in ascending order; kept inline so the per-frame search does not
// allocate.
struct ModelIndexList {
    static constexpr size_t kCapacity = 4;
    std::array<int32_t, kCapacity> items{};
    size_t count = 0;

    bool empty() const { return count == 0; }
    size_t size() const { return count; }
    const int32_t* begin() const { return items.data(); }
    const int32_t* end() const { return items.data() + count; }
    int32_t operator[](size_t i) const { return items[i]; }
    int32_t back() const { return items[count - 1]; }
};

class CellLiveController {
public:
    // Stored int: 1 once the fifteen-second event has been sent on this device.
    static constexpr const char* kHasSentPlayed15sAFKey = "hasSentPlayed15sAF";
    // Playing time (ms) past which the fifteen-second event goes out.
    static constexpr float kPlayed15sThresholdMs = 15000.0f;
    // Asset address of the built-in beatmap that fills the pool before play.
    static constexpr const char* kPreloadBeatmapAddress = "Data/preloadbpm";

    // `dataProvider` is the play's timeline and must outlive the controller; `stage` is held weakly.
    CellLiveController(GameStageDataProvider& dataProvider, std::weak_ptr<ICellStage> stage);
    CellLiveController(const CellLiveController&) = delete;
    CellLiveController& operator=(const CellLiveController&) = delete;

    // The per-frame step with the playing time P (ms): the fifteen-second event, spawning, and
    // recycling of every visible view whose cell is over.
    void Update(float currentTime);
    void GenerateCellIfNeed(float currentPlayingTime);
    // Timeline indices due at `playingTime` (P + 1500), at most four, from the first one not yet
    // taken; none when the timeline is used up. Indices passed over for a later one are never taken.
    std::optional<ModelIndexList> SearchModelsIndexs(float playingTime);
    // Takes the view off the stage (detached, deactivated, out of the visible list) and pools it.
    void Enqueue(BeatmapCellView& view);
    // Fills the pool from the built-in warm-up beatmap (asset kPreloadBeatmapAddress), once,
    // before play. Logs and does nothing when the asset is missing or does not parse.
    void PreRecycleCells();
    // Fills the pool with one idle view per single-node action of `warmUp`.
    void PreRecycleCells(const BeatmapModel& warmUp);
    std::shared_ptr<ICellStage> CurrentStage() const { return _stage.lock(); }

    CellReusePool& ReusePool() { return _reusePool; }
    int32_t LastIndex() const { return _lastIndex; }
    bool HasSentPlayed15SAf() const { return _hasSentPlayed15SAf; }

    // The built-in warm-up beatmap, or none (logged) when the asset is missing or malformed.
    static std::optional<BeatmapModel> LoadPreloadBeatmap();

private:
    CellReusePool _reusePool;
    int32_t _lastIndex = 0;
    GameStageDataProvider* _dataProvider;
    int32_t _speedPreference;
    bool _hasSentPlayed15SAf = false;
    std::weak_ptr<ICellStage> _stage;

    // The smallest timestamp from each index to the end of the timeline. The search stops at the
    // first index from which nothing is due, so a timeline in order is searched in constant time
    // per frame instead of to its end; one out of order gives the same indices as a full scan.
    void RefreshLaterMinimum();
    std::vector<int32_t> _laterMinimum;
    const int32_t* _laterMinimumOf = nullptr;

    // The visible list as it was when a walk began; reused every frame.
    std::vector<BaseBeatmapCell*> _walkCopy;
    // The warm-up cells: the pooled views stay bound to these models until they are handed out,
    // so the models and their actions live as long as the controller.
    std::vector<std::unique_ptr<BeatmapModel>> _warmUpBeatmaps;
    std::vector<std::unique_ptr<BaseBeatmapCellModel>> _warmUpModels;
};

} // namespace Korvo::Game
