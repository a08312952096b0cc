// Cost of moving one frame's worth of visible cells: 64 views placed and scaled, and for each
// the four lane-line computations a hold body needs. Also the touch-zone lookup of ten fingers.
#include <benchmark/benchmark.h>

#include <array>

#include "playroom/rules/LaneZones.h"
#include "playroom/rules/PlayRoomContext.h"
#include "playroom/view/cells/BeatmapCellUtility.h"
#include "playroom/view/cells/CellPositionController.h"

using namespace Korvo::Game;

namespace {

// Plain fields stand in for a scene node, so the timing covers the placement arithmetic and the
// virtual calls, not engine work.
class BenchView : public ICellPlacementTarget {
public:
    int key = 0;
    float ts = 0.0f;
    LocalPosition3 position;
    float scale = 0.0f;

    bool HasCellView() const override { return true; }
    int CellKey() const override { return key; }
    float CellTimestamp() const override { return ts; }
    void SetLocalPosition(LocalPosition3 p) override { position = p; }
    LocalPosition3 GetLocalPosition() const override { return position; }
    void RefreshScalePercentage(float s) override { scale = s; }
};

void BM_MoveSixtyFourViews(benchmark::State& state) {
    FixedPlayRoomContext context;
    ScopedPlayRoomContext scope(&context);
    std::array<BenchView, 64> views;
    std::array<BenchView*, 64> visible;
    for (size_t i = 0; i < views.size(); ++i) {
        views[i].key = static_cast<int>(i % 4);
        // Timestamps run from 20000 to 21890 in steps of 30 ms, with the keys cycling through 0 to
        // 3.
        views[i].ts = 20000.0f + static_cast<float>(i) * 30.0f;
        visible[i] = &views[i];
    }
    float t = 19000.0f;
    for (auto _ : state) {
        // The line computation below is given no play time, so the context is set to the same t
        // that UpdateStage receives.
        context.playingTime = t;
        CellPositionController::UpdateStage(visible, t);
        for (const BenchView& v : views) {
            // Four points 50 ms apart per view: for ts 20030 they are 20030, 20080, 20130 and
            // 20180, which makes 256 computations an iteration.
            for (int k = 0; k < 4; ++k) {
                auto line = BeatmapCellUtility::CalculateLinePositions(v.key, v.ts + static_cast<float>(k) * 50.0f);
                benchmark::DoNotOptimize(line);
            }
        }
        t += 8.33f;
        // The clock sweeps from 1000 ms before the first cell to about 1110 ms after the last,
        // then starts over, so long runs keep measuring the same range of positions.
        if (t > 23000.0f) t = 19000.0f;
    }
}
BENCHMARK(BM_MoveSixtyFourViews);

void BM_TenFingersToLanes(benchmark::State& state) {
    const float w = 1080.0f;
    std::array<Vector2f, 10> fingers;
    // x goes from 0 to 963, inside the 1080 width, and y from 200 to 740.
    for (size_t i = 0; i < fingers.size(); ++i)
        fingers[i] = {static_cast<float>(i) * 107.0f, 200.0f + static_cast<float>(i) * 60.0f};
    for (auto _ : state) {
        for (const Vector2f& f : fingers) {
            auto lane = LaneZones::JudgeGameDetailKeyType(f, w);
            benchmark::DoNotOptimize(lane);
        }
    }
}
BENCHMARK(BM_TenFingersToLanes);

} // namespace

BENCHMARK_MAIN();
