// The desktop renderer alone on the real play room: each iteration advances the scene (cells
// spawned, moved and recycled by the real controllers, ~64 on screen, half of them holds) outside
// the measured time, then measures building the draw list, drawing it and flushing it.
//  - BM_DesktopDrawSoftware/540, /1080: SDL's software renderer into an off-screen surface of
//    540x960 (the default window) and 1080x1920 (the full canvas), as the tests draw.
//  - BM_DesktopDrawWindow/540, /1080: a hidden window with the renderer the game's window picks
//    by default (an accelerated one when the display has it), vsync off, measured up to and
//    including the present. Skipped when no display is available.
// The second argument is 1 for the renderer as the game runs it and 0 with its static layer and
// stretched-sprite cache off (every record drawn directly, as before they existed).
// Counters: median_ms and p99_ms of the measured frames, cells (most on screen at once) and, for
// the window, which renderer drew.
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/StreamBeatmap.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/backends/sdl/DrawList.h"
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

using QuorlinTest::Percentile;

// The play room scene with a dense beatmap running on virtual time; owns the engine for its life.
class PlayRoomScene {
public:
    PlayRoomScene() {
        const auto dir = std::filesystem::temp_directory_path() / "quorlin-bench-desktop-draw";
        std::filesystem::create_directories(dir);
        SettingsStore::Instance().Open(dir);
        FrameLoop::Instance().Clear();
        Time::Reset();
        _backend = std::make_unique<HeadlessBackend>(60.0);
        Engine::Instance().Reset();
        Engine::Instance().SetAssetsRoot(QUORLIN_ASSETS_DIR);
        Engine::Instance().Attach();
        Korvo::Game::PlayRoom::RegisterPlayRoomHudComponents();
        RegisterPlayRoomTouchComponents();
        GameBeatmapCellDefine::RegisterComponents();

        _beatmap = QuorlinTest::StreamBeatmap(6000);
        _provider = std::make_unique<GameStageDataProvider>(_beatmap);

        SceneManager::Instance().LoadScene("PlayRoom");
        _backend->RunFrame();
        _backend->RunFrame();
        Node* root = SceneManager::Instance().ActiveScene()->FindPath("PlayRoom");
        root->FindPath("StartButton")->SetActive(false);
        _stage = std::make_shared<SceneStage>(root->FindPath("Stage/BasicBgUI/CellNodes"));
        _stage->live = std::make_unique<CellLiveController>(*_provider, _stage);
        FrameLoop::Instance().Add(FramePhase::Update, [this] {
            const float p = _context.playingTime;
            _stage->live->Update(p);
            CellPositionController::UpdateStage(_stage->visible, p);
            CellStateController::Update(_stage.get(), p);
        });
    }
    ~PlayRoomScene() {
        _stage.reset();
        Engine::Instance().Reset();
        _backend.reset();
        FrameLoop::Instance().Clear();
        Time::Reset();
    }
    PlayRoomScene(const PlayRoomScene&) = delete;
    PlayRoomScene& operator=(const PlayRoomScene&) = delete;

    // One engine frame 1/60 s later on the play's clock (wraps inside the beatmap).
    void Advance() {
        _playing += 1000.0f / 60.0f;
        if (_playing > 190000) _playing = 4500;
        _context.playingTime = _playing;
        _backend->RunFrame();
    }
    size_t OnStage() const { return _stage->visible.size(); }

private:
    std::unique_ptr<HeadlessBackend> _backend;
    FixedPlayRoomContext _context;
    ScopedPlayRoomContext _scope{&_context};
    BeatmapModel _beatmap;
    std::unique_ptr<GameStageDataProvider> _provider;
    std::shared_ptr<SceneStage> _stage;
    float _playing = 0;
};

// Fills the stage, then measures `draw` once per iteration after an unmeasured scene frame.
void MeasureFrames(benchmark::State& state, PlayRoomScene& scene, const std::function<void()>& draw) {
    // Fill the stage (4.5 s of play) before measuring.
    for (int i = 0; i < 270; ++i) {
        scene.Advance();
        draw();
    }
    std::vector<double> frames;
    frames.reserve(static_cast<size_t>(state.max_iterations));
    size_t onStage = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.Advance();
        onStage = std::max(onStage, scene.OnStage());
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        draw();
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["median_ms"] = Percentile(frames, 0.5);
    state.counters["p99_ms"] = Percentile(frames, 0.99);
    state.counters["cells"] = static_cast<double>(onStage);
}

void BM_DesktopDrawSoftware(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = width * 16 / 9;
    PlayRoomScene scene;
    TTF_Init();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    {
        SdlRenderer renderer(sdl);
        renderer.SetStaticLayerEnabled(state.range(1) != 0);
        renderer.SetSpriteScalingEnabled(state.range(1) != 0);
        DrawListBuilder builder;
        MeasureFrames(state, scene, [&] {
            renderer.Draw(builder.Build());
            SDL_RenderFlush(sdl);
            benchmark::DoNotOptimize(surface->pixels);
        });
        state.counters["layer_records"] = static_cast<double>(renderer.StaticLayerRecords());
        state.counters["layers_composed"] = static_cast<double>(renderer.StaticLayerCompositions());
        state.counters["scaled_sprites"] = static_cast<double>(renderer.CachedScaledSprites());
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    TTF_Quit();
}
BENCHMARK(BM_DesktopDrawSoftware)
    ->Args({540, 1})
    ->Args({1080, 1})
    ->Args({540, 0})
    ->Args({1080, 0})
    ->Iterations(2000)
    ->Unit(benchmark::kMillisecond);

void BM_DesktopDrawWindow(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = width * 16 / 9;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError((std::string("no display: ") + SDL_GetError()).c_str());
        return;
    }
    SDL_Window* window =
        SDL_CreateWindow("bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, SDL_WINDOW_HIDDEN);
    // The window's own choice: an accelerated renderer when there is one, else software.
    SDL_Renderer* sdl = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (window && !sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl) {
        state.SkipWithError((std::string("no renderer: ") + SDL_GetError()).c_str());
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl, &info);
    state.SetLabel(std::string(SDL_GetCurrentVideoDriver()) + "/" + info.name);
    {
        PlayRoomScene scene;
        TTF_Init();
        {
            SdlRenderer renderer(sdl);
            renderer.SetStaticLayerEnabled(state.range(1) != 0);
            renderer.SetSpriteScalingEnabled(state.range(1) != 0);
            DrawListBuilder builder;
            MeasureFrames(state, scene, [&] {
                renderer.Draw(builder.Build());
                SDL_RenderPresent(sdl);
            });
        }
        TTF_Quit();
    }
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_DesktopDrawWindow)
    ->Args({540, 1})
    ->Args({1080, 1})
    ->Args({540, 0})
    ->Args({1080, 0})
    ->Iterations(1000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
