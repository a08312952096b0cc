// The play room as the desktop game draws it, on the software renderer:
//  - BM_PlayRoomFrame64Cells: one whole frame of the real scene (spawn, move, recycle and miss
//    refresh of the cells, the engine's frame, the draw list, rasterising) with 64 cells on
//    screen, half of them holds drawing their bodies, at the default 540x960 window and at the
//    full 1080x1920 canvas. Reports the median and 99th percentile of the frames as counters.
//  - BM_StartupToFirstPlayRoomFrame: a new window (dummy video driver, software renderer), the
//    scene loaded, frames run until the play room has been drawn once.
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "tests/support/StreamBeatmap.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/backends/sdl/DrawList.h"
#include "platform/backends/sdl/SdlBackend.h"
#include "platform/backends/sdl/SdlRenderer.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Time.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "playroom/rules/BeatmapModel.h"
#include "playroom/rules/GameStageDataProvider.h"
#include "playroom/rules/GameStageViewModel.h"
#include "playroom/rules/PlayRoomContext.h"
#include "playroom/view/cells/CellLiveController.h"
#include "playroom/view/cells/CellPositionController.h"
#include "playroom/view/cells/CellStateController.h"
#include "playroom/view/cells/GameBeatmapCellDefine.h"
#include "playroom/view/cells/ICellStage.h"
#include "playroom/view/hud/PlayRoomHudComponents.h"
#include "playroom/view/lanes/PlayRoomTouchComponents.h"
#include "tests/support/SceneCellStage.h"
#include "tests/support/Percentile.h"

using namespace Quorlin::Platform;
using namespace Korvo::Game;

namespace {

using SceneStage = QuorlinTest::SceneCellStage;

void RegisterPlayRoom() {
    Korvo::Game::PlayRoom::RegisterPlayRoomHudComponents();
    RegisterPlayRoomTouchComponents();
    GameBeatmapCellDefine::RegisterComponents();
}

std::filesystem::path SettingsDir() {
    auto dir = std::filesystem::temp_directory_path() / "quorlin-bench-desktop";
    std::filesystem::create_directories(dir);
    return dir;
}

using QuorlinTest::Percentile;

void BM_PlayRoomFrame64Cells(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = width * 16 / 9;
    SettingsStore::Instance().Open(SettingsDir());
    FrameLoop::Instance().Clear();
    Time::Reset();
    auto backend = std::make_unique<HeadlessBackend>(60.0);
    Engine::Instance().Reset();
    Engine::Instance().SetAssetsRoot(QUORLIN_ASSETS_DIR);
    Engine::Instance().Attach();
    RegisterPlayRoom();
    FixedPlayRoomContext context;
    ScopedPlayRoomContext scope(&context);

    const BeatmapModel beatmap = QuorlinTest::StreamBeatmap(6000);
    GameStageDataProvider provider(beatmap);

    SceneManager::Instance().LoadScene("PlayRoom");
    backend->RunFrame();
    backend->RunFrame();
    Node* root = SceneManager::Instance().ActiveScene()->FindPath("PlayRoom");
    root->FindPath("StartButton")->SetActive(false);
    auto stage = std::make_shared<SceneStage>(root->FindPath("Stage/BasicBgUI/CellNodes"));
    stage->live = std::make_unique<CellLiveController>(provider, stage);
    FrameLoop::Instance().Add(FramePhase::Update, [&] {
        const float p = context.playingTime;
        stage->live->Update(p);
        CellPositionController::UpdateStage(stage->visible, p);
        CellStateController::Update(stage.get(), p);
    });

    TTF_Init();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    std::vector<double> frames;
    size_t onStage = 0;
    {
        SdlRenderer renderer(sdl);
        DrawListBuilder builder;
        auto frame = [&](float p) {
            context.playingTime = p;
            backend->RunFrame();
            renderer.Draw(builder.Build());
            SDL_RenderFlush(sdl);
        };
        float p = 0;
        // Fill the stage before measuring.
        while (p < 4500) frame(p += 1000.0f / 60.0f);
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            frame(p += 1000.0f / 60.0f);
            frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            onStage = std::max(onStage, stage->visible.size());
            benchmark::DoNotOptimize(surface->pixels);
            if (p > 190000) p = 4500; // stays inside the beatmap
        }
    }
    state.counters["median_ms"] = Percentile(frames, 0.5);
    state.counters["p99_ms"] = Percentile(frames, 0.99);
    state.counters["cells"] = static_cast<double>(onStage);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    TTF_Quit();
    stage.reset();
    Engine::Instance().Reset();
    backend.reset();
    FrameLoop::Instance().Clear();
    Time::Reset();
}
BENCHMARK(BM_PlayRoomFrame64Cells)->Arg(540)->Arg(1080)->Iterations(2000)->Unit(benchmark::kMillisecond);

void BM_StartupToFirstPlayRoomFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SettingsStore::Instance().Open(SettingsDir());
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        FrameLoop::Instance().Clear();
        Engine::Instance().Reset();
        Engine::Instance().SetAssetsRoot(QUORLIN_ASSETS_DIR);
        SdlBackend::Options options;
        options.softwareRenderer = true;
        options.hidden = true;
        options.vsync = false;
        SdlBackend window(options);
        RegisterPlayRoom();
        SceneManager::Instance().LoadScene("PlayRoom");
        // The switch happens at the end of a frame; the next frame draws the play room.
        while (!SceneManager::Instance().ActiveScene() || !SceneManager::Instance().ActiveScene()->FindPath("PlayRoom"))
            window.RunFrame();
        window.RunFrame();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        Engine::Instance().Reset();
    }
    FrameLoop::Instance().Clear();
    Time::Reset();
}
BENCHMARK(BM_StartupToFirstPlayRoomFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
