// Feeds arbitrary text to the beatmap reader and, when it yields a beatmap, builds the timeline
// and judges a few touches on every lane across it, so odd times, tempos and lanes are exercised
// through detection and booking as well.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "playroom/rules/GameStageDataProvider.h"
#include "playroom/rules/PlayRoomContext.h"
#include "playroom/rules/StageJsonParser.h"
#include "playroom/rules/StageJudge.h"

using namespace Korvo::Game;

namespace {

// A cell view reduced to what judging needs: it hands back the model it was built with. The
// pointer is borrowed from the provider's timeline, so the provider has to outlive every FuzzCell.
class FuzzCell : public BaseBeatmapCell {
public:
    explicit FuzzCell(BaseBeatmapCellModel* m) : _m(m) {}
    BaseBeatmapCellModel* CellModel() const override { return _m; }

private:
    BaseBeatmapCellModel* _m;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto beatmap = StageJsonParser::ParseFromJsonString(text);
    if (!beatmap) return 0;

    GameStageDataProvider provider(*beatmap);
    std::vector<std::unique_ptr<FuzzCell>> views;
    std::vector<BaseBeatmapCell*> cells;
    // At most 64 cells are used, which bounds one input to 64 cells x 5 offsets x 4 lanes = 1280
    // judgements however long its timeline is.
    const size_t shown = std::min<size_t>(provider.TimelineModels.size(), 64);
    for (size_t i = 0; i < shown; ++i) {
        views.push_back(std::make_unique<FuzzCell>(provider.TimelineModels[i].get()));
        // The list holds plain pointers while views owns the cells. Each cell is a separate
        // allocation, so its address stays valid when views grows.
        cells.push_back(views.back().get());
        views.back()->Refresh(provider.TimelineModels[i].get());
    }

    FixedPlayRoomContext context;
    context.hp = 3;
    ScopedPlayRoomContext scope(&context);
    GameStageViewModel viewModel;
    viewModel.Refresh(&provider);
    StageTouch touches[4];
    for (size_t i = 0; i < shown; ++i) {
        const auto& action = provider.TimelineModels[i]->Model;
        // Times run from before the cell to after it. Only 230 is above 200, so the last pass
        // sends Ended and the four before it send Touching.
        for (float offset : {-231.0f, -70.0f, 0.0f, 100.0f, 230.0f}) {
            context.playingTime = static_cast<float>(action.ts) + offset;
            for (int lane = 0; lane < 4; ++lane) {
                // The four touches live across all cells, one per lane. One is reset only while
                // its TouchState is unset, so state left by one cell can carry into the next.
                if (!touches[lane].TouchState) touches[lane].ResetDetailStatus();
                TouchInfo info{static_cast<GameDetailKeyType>(lane), offset > 200.0f ? TouchingPhase::Ended : TouchingPhase::Touching,
                               &touches[lane]};
                StageJudge::JudgeLaneTouch(info.key, info, context.playingTime, cells, viewModel, nullptr);
            }
        }
        provider.TimelineModels[i]->InnerInvokeRefresh({CellModelStateInnerState::Invisible, std::nullopt, std::nullopt});
        viewModel.Record(*provider.TimelineModels[i]);
    }
    // The remainder makes progress run from 0 to 999 / 900 = 1.11, so values past 1 are tried too.
    viewModel.RefreshProgress(static_cast<float>(size % 1000) / 900.0f);
    (void)viewModel.GetResultSummary().ToDict();
    return 0;
}
