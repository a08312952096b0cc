/*
 * Runs the spawner, the mover and the state pass as one frame-loop callback, so a test drives them
 * by setting a playing time and running a backend frame. Load turns short notes into a beatmap, a
 * provider, a stage and the live controller that fills the stage's visible list. Tests then look
 * at the results through ModelAt, VisibleViewOf, the stage's counter and the recorded attribution
 * events. SetUp must have run before Load, and Load before a model or view is asked for.
 */
#pragma once
// A play room stand-in for the cell spawner and the cell views: the visible list, a "CellNodes"
// node, a bookkeeper and a spawner over a timeline built from a small beatmap. Frames run on the
// headless backend's virtual clock; the playing time is set per frame, as the music player would.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Time.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "playroom/rules/BeatmapModel.h"
#include "playroom/rules/GameStageDataProvider.h"
#include "playroom/rules/GameStageViewModel.h"
#include "playroom/rules/PlayRoomContext.h"
#include "playroom/view/cells/BeatmapCellView.h"
#include "playroom/view/cells/CellLiveController.h"
#include "playroom/view/cells/CellPositionController.h"
#include "playroom/view/cells/CellStateController.h"
#include "playroom/view/cells/GameBeatmapCellDefine.h"
#include "playroom/view/cells/ICellStage.h"
#include "services/Tracker.h"

namespace Korvo::Game::Testing {

struct Note {
    int32_t ts = 0;
    int32_t key = 0;
    int32_t duration = 0; // > 0: a hold
};

inline BeatmapModel MakeBeatmap(const std::vector<Note>& notes, float bpm = 120.0f) {
    BeatmapModel beatmap;
    beatmap.bpm = bpm;
    for (const Note& n : notes) {
        BeatmapActionModel a;
        a.ts = n.ts;
        a.keyValue = n.key;
        // The duration alone picks the kind: {1000, 1} becomes at 0, while {2000, 2, 1000} becomes
        // at 2 with duration 1000.
        a.at = n.duration > 0 ? 2 : 0;
        a.duration = n.duration;
        beatmap.actions.push_back(a);
    }
    // Runs after the loop, once the action list is complete.
    beatmap.NumberActions();
    return beatmap;
}

class FakeStage : public ICellStage {
public:
    FakeStage() { cellNodes = Quorlin::Platform::Node::Create("CellNodes"); }

    std::vector<BaseBeatmapCell*>& VisibleBeatmapObjs() override { return visible; }
    // Counts the call even when the view has no node. It does not append to visible, so added and
    // visible.size() are separate measures.
    void AddBeatmapObj(BeatmapCellView& view) override {
        ++added;
        if (auto* node = view.GetNode()) {
            node->SetParent(cellNodes);
            node->SetLocalScale({1, 1, 1});
        }
    }
    GameStageViewModel* StageViewModel() override { return &viewModel; }
    // Null until Load has set live; the stage keeps ownership.
    Game::CellLiveController* CellLiveController() override { return live.get(); }

    std::vector<BaseBeatmapCell*> visible;
    Quorlin::Platform::Node* cellNodes = nullptr;
    GameStageViewModel viewModel;
    std::unique_ptr<Game::CellLiveController> live;
    int added = 0;
};

class CellStageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random number and the test name keep the settings of separate runs and tests in
        // separate folders.
        settingsDir = std::filesystem::temp_directory_path() /
                      ("quorlin-cells-" + std::to_string(std::random_device{}()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(settingsDir);
        Quorlin::Platform::SettingsStore::Instance().Open(settingsDir);
        Quorlin::Platform::SettingsStore::Instance().DeleteAll();

        // Drops callbacks left in the shared frame loop before this test adds its own.
        Quorlin::Platform::FrameLoop::Instance().Clear();
        backend = std::make_unique<Quorlin::Platform::HeadlessBackend>(60.0);
        Quorlin::Platform::Engine::Instance().Reset();
        Quorlin::Platform::Engine::Instance().SetAssetsRoot(QUORLIN_TEST_DATA_DIR);
        Quorlin::Platform::Engine::Instance().Attach();
        // The callback captures this fixture, so TearDown has to clear the frame loop before the
        // fixture is destroyed.
        Quorlin::Platform::FrameLoop::Instance().Add(Quorlin::Platform::FramePhase::Update, [this] { PlayRoomFrame(); });
        Tracker::SetAttributionSink([this](const std::string& e, const Tracker::AFValues&) { attribution.push_back(e); });
    }

    // The sinks go first because one of them writes to this fixture. The stage goes before the
    // provider, since the live controller it owns was built on a reference to that provider.
    void TearDown() override {
        Tracker::ResetSinks();
        stage.reset();
        provider.reset();
        Quorlin::Platform::Engine::Instance().Reset();
        backend.reset();
        Quorlin::Platform::FrameLoop::Instance().Clear();
        Quorlin::Platform::Time::Reset();
        std::error_code ec;
        // The error code overload keeps a failed clean-up from throwing out of TearDown.
        std::filesystem::remove_all(settingsDir, ec);
    }

    // Builds the timeline and a stage with its spawner.
    void Load(const std::vector<Note>& notes) {
        beatmap = MakeBeatmap(notes);
        provider = std::make_unique<GameStageDataProvider>(beatmap);
        stage = std::make_shared<FakeStage>();
        stage->live = std::make_unique<CellLiveController>(*provider, stage);
    }

    // One frame of the play room at playing time p: spawn and recycle, move, miss refresh.
    void Frame(float p) {
        // Set before the frame runs, because PlayRoomFrame reads the time from the context.
        context.playingTime = p;
        backend->RunFrame();
    }

    void PlayRoomFrame() {
        // Frames that run before Load pass without doing anything here.
        if (!stage || !stage->live) return;
        const float p = context.playingTime;
        // The live controller goes first, so a cell it adds to the visible list is also placed and
        // checked in the same frame, at the same time p.
        stage->live->Update(p);
        CellPositionController::UpdateStage(stage->visible, p);
        CellStateController::Update(stage.get(), p);
    }

    // The index is a position in the provider's timeline; at() throws when it is out of range.
    BaseBeatmapCellModel& ModelAt(size_t i) { return *provider->TimelineModels.at(i); }
    // The view showing timeline model i, or null when none is on the stage.
    BeatmapCellView* VisibleViewOf(size_t i) {
        // Models are matched by address, so two notes with equal values are still told apart.
        for (BaseBeatmapCell* v : stage->visible)
            if (v->CellModel() == &ModelAt(i)) return GameBeatmapCellDefine::CellTypeOf(v);
        return nullptr;
    }

    FixedPlayRoomContext context;
    // Declared after context so that it is destroyed first, while the context it points to still
    // exists.
    ScopedPlayRoomContext scope{&context};
    std::filesystem::path settingsDir;
    std::unique_ptr<Quorlin::Platform::HeadlessBackend> backend;
    BeatmapModel beatmap;
    std::unique_ptr<GameStageDataProvider> provider;
    std::shared_ptr<FakeStage> stage;
    std::vector<std::string> attribution;
};

} // namespace Korvo::Game::Testing
