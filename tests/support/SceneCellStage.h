#pragma once
// The spawner's stage for tests and benchmarks that run cells without the play room controller:
// views go under the scene's own "CellNodes" at scale 1, the visible list and view model are
// plain members the caller drives.
#include <memory>
#include <vector>

#include "platform/engine/Node.h"
#include "playroom/rules/GameStageViewModel.h"
#include "playroom/view/cells/BeatmapCellView.h"
#include "playroom/view/cells/CellLiveController.h"
#include "playroom/view/cells/ICellStage.h"

namespace QuorlinTest {

class SceneCellStage : public Korvo::Game::ICellStage {
public:
    explicit SceneCellStage(Quorlin::Platform::Node* cellNodes) : _cellNodes(cellNodes) {}
    std::vector<Korvo::Game::BaseBeatmapCell*>& VisibleBeatmapObjs() override { return visible; }
    void AddBeatmapObj(Korvo::Game::BeatmapCellView& view) override {
        if (Quorlin::Platform::Node* node = view.GetNode()) {
            node->SetParent(_cellNodes);
            node->SetLocalScale({1, 1, 1});
        }
    }
    Korvo::Game::GameStageViewModel* StageViewModel() override { return &viewModel; }
    Korvo::Game::CellLiveController* CellLiveController() override { return live.get(); }

    std::vector<Korvo::Game::BaseBeatmapCell*> visible;
    Korvo::Game::GameStageViewModel viewModel;
    std::unique_ptr<Korvo::Game::CellLiveController> live;

private:
    Quorlin::Platform::Node* _cellNodes;
};

} // namespace QuorlinTest
