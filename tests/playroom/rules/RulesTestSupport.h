#pragma once
// A tiny stage for the rules tests: a timeline built from a few actions, one bare view per cell in
// timeline order, and a settable play room context for the clock and the stage.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/NotificationHub.h"
#include "playroom/rules/BaseBeatmapCell.h"
#include "playroom/rules/GameStageDataProvider.h"
#include "playroom/rules/HitBeatmapCellModel.h"
#include "playroom/rules/HoldBeatmapCellModel.h"
#include "playroom/rules/PlayRoomContext.h"

namespace Korvo::Game::Testing {

class BareCell : public BaseBeatmapCell {
public:
    explicit BareCell(BaseBeatmapCellModel* m) : _model(m) {}
    BaseBeatmapCellModel* CellModel() const override { return _model; }

private:
    BaseBeatmapCellModel* _model;
};

inline BeatmapActionModel Tap(int32_t ts, int32_t key) {
    BeatmapActionModel a;
    a.ts = ts;
    a.keyValue = key;
    return a;
}

inline BeatmapActionModel Hold(int32_t ts, int32_t key, int32_t duration) {
    BeatmapActionModel a = Tap(ts, key);
    a.at = 2;
    a.duration = duration;
    return a;
}

// Beatmap at 120 bpm (checkpoints every 125 ms), actions numbered.
inline BeatmapModel MakeBeatmap(std::vector<BeatmapActionModel> actions, float bpm = 120.0f) {
    BeatmapModel b;
    b.bpm = bpm;
    b.actions = std::move(actions);
    b.NumberActions();
    return b;
}

struct Stage {
    explicit Stage(const BeatmapModel& beatmap) : provider(beatmap) {
        for (auto& m : provider.TimelineModels) {
            views.push_back(std::make_unique<BareCell>(m.get()));
            cells.push_back(views.back().get());
        }
    }
    BaseBeatmapCellModel& Model(size_t i) { return *provider.TimelineModels.at(i); }
    HoldBeatmapCellModel& HoldModel(size_t i) { return static_cast<HoldBeatmapCellModel&>(Model(i)); }

    GameStageDataProvider provider;
    std::vector<std::unique_ptr<BareCell>> views;
    std::vector<BaseBeatmapCell*> cells;
};

// Counts the lane effects posted while it lives.
class EffectRecorder {
public:
    EffectRecorder() {
        for (const char* name : {"PlayRoomHitNeedEffect", "PlayRoomDualPressureNeedEffect", "PlayRoomFadeLighting"}) {
            Quorlin::Platform::NotificationHub::Default().AddObserver(
                name, this, [this, name](const Quorlin::Platform::NotificationArgs& a) {
                    posts.push_back(std::string(name) + ":" + std::to_string(a.IntAt(0, -1)));
                });
        }
    }
    ~EffectRecorder() { Quorlin::Platform::NotificationHub::Default().RemoveObserver(this); }
    std::vector<std::string> posts;
};

} // namespace Korvo::Game::Testing
