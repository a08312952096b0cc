// The play room as a whole: one controller frame with a full stage, and a whole 3-minute
// autoplay run on virtual time (the counter "speed_x" is virtual seconds per real second).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/play/HeadlessPlay.h"
#include "content/hub/PlayRoomCenter.h"
#include "content/fetch/ResourceWrapper.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TouchInput.h"
#include "playroom/rules/LaneZones.h"
#include "playroom/rules/StageJsonParser.h"
#include "playroom/view/cells/GameBeatmapCellDefine.h"
#include "playroom/view/controller/GameStageController.h"
#include "playroom/view/hud/PlayRoomHudComponents.h"
#include "playroom/view/lanes/PlayRoomTouchComponents.h"

namespace {

using namespace Quorlin::Platform;
using namespace Korvo::Game;

// Builds chart JSON with the first cell at 2000 ms and keys cycling 0 to 3. Beatmap(900, 33,
// false) ends at 2000 + 899 * 33 = 31667 ms; Beatmap(1760, 100, true) ends at 177900 ms.
std::string Beatmap(int count, int spacingMs, bool holds) {
    std::string s = "{\"bpm\": 120, \"actions\": [";
    for (int i = 0; i < count; ++i) {
        if (i) s += ",";
        // Holds fall on i = 0, 10, 20 and so on, which are keys 0, 2, 0. At 100 ms spacing a key
        // comes round again after 400 ms, so a 300 ms hold is over by then.
        const bool hold = holds && i % 10 == 0;
        s += "{\"ts\": " + std::to_string(2000 + i * spacingMs) + ", \"key\": " + std::to_string(i % 4);
        if (hold) s += ", \"duration\": 300, \"action_type\": 2";
        s += "}";
    }
    return s + "]}";
}

// Plays the real scene up to a crowded stage, puts a finger on each lane and pauses; only then
// does the timed loop start, so loading and the run-up are not measured.
void BM_ControllerFrame(benchmark::State& state) {
    Engine::Instance().Reset();
    Engine::Instance().SetAssetsRoot(QUORLIN_ASSETS_DIR);
    PlayRoom::RegisterPlayRoomHudComponents();
    RegisterPlayRoomTouchComponents();
    GameBeatmapCellDefine::RegisterComponents();
    HeadlessBackend backend(60.0);
    Engine::Instance().Attach();
    auto stage = std::make_shared<StageModel>();
    stage->stage = StageMetaModel{};
    stage->stage->sid = "bench";
    stage->stage->aid = "bench";
    stage->stage->hp = 100000; // every cell before the measured frame is missed
    auto& hub = PlayRoomCenter::Instance();
    hub.PrepareLoading(stage);
    // 8000 * 40 mono samples at 8000 Hz make 40 s of silence, longer than the chart's last cell at
    // about 31.7 s.
    auto clip = std::make_shared<AudioClip>(std::vector<int16_t>(8000 * 40, 0), 8000, 1, "silence");
    hub.Prepare(std::make_shared<const ResourceWrapper>(StageJsonParser::ParseFromJsonString(Beatmap(900, 33, false)), clip));
    SceneManager::Instance().LoadScene("PlayRoom");
    // Carries out the requested scene switch now, because the next line already needs the active
    // scene.
    SceneManager::Instance().Process();
    auto* controller = SceneManager::Instance().ActiveScene()->RootAt(0)->AddComponent<GameStageController>();
    controller->Play();
    // Into the dense part: a second of it has entered the stage.
    for (int frame = 0; frame < 60 * 30 && hub.PlayingTime() < 9000.0f; ++frame) backend.RunFrame();
    // The loop above gives up after 1800 frames, 30 s at 60 frames per second, so a play that does
    // not advance ends in an error and not in an endless loop. At 9000 ms, 213 cells (i = 0 to
    // 212) have come due.
    if (hub.PlayingTime() < 9000.0f) {
        state.SkipWithError("the play did not reach the dense part");
        return;
    }
    for (int lane = 0; lane < 4; ++lane) {
        const auto zone = LaneZones::PointsForKeyType(static_cast<GameDetailKeyType>(lane), 1080.0f);
        Vec2 c;
        // Adding a quarter of each point gives the centre of the zone, which holds only for a zone
        // of four points.
        for (const auto& p : zone) c = c + Vec2{p.x / 4, p.y / 4};
        TouchInput::Instance().PressFinger(c);
    }
    // One frame runs with the fingers down before the clock is frozen.
    backend.RunFrame();
    controller->PlayOrPause(); // freeze the clock so every iteration sees the same stage
    // Both counters are read once before the loop and describe the paused stage that the
    // iterations work on.
    state.counters["visible"] = static_cast<double>(controller->visibleBeatmapObjs.size());
    state.counters["lanes"] = static_cast<double>(controller->TouchBookkeeping().HighlightKeyInfosMap().size());
    for (auto _ : state) {
        // Only these two controller calls are timed, without the engine frame or any drawing.
        controller->ComponentsUpdate();
        controller->RefreshKeyStatusMachines();
        benchmark::ClobberMemory();
    }
    Engine::Instance().Reset();
}
BENCHMARK(BM_ControllerFrame);

void BM_AutoplayThreeMinutes(benchmark::State& state) {
    const auto path = std::filesystem::temp_directory_path() / "quorlin_bench_room.json";
    std::ofstream(path) << Beatmap(1760, 100, true);
    Quorlin::Play::PlayOptions o;
    o.beatmapPath = path.string();
    o.input = Quorlin::Play::PlayOptions::Input::Autoplay;
    double virtualSeconds = 0, realSeconds = 0;
    for (auto _ : state) {
        // The loop keeps its own wall clock because speed_x needs real seconds next to the play's
        // virtual ones.
        const auto start = std::chrono::steady_clock::now();
        const auto out = Quorlin::Play::HeadlessPlay::Run(o, QUORLIN_ASSETS_DIR);
        realSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        virtualSeconds += out.virtualSeconds;
        benchmark::DoNotOptimize(out.summary.score);
    }
    // This is a ratio of totals over all iterations: 540 virtual seconds played in 3 real seconds
    // give 180.
    state.counters["speed_x"] = virtualSeconds / realSeconds;
    std::filesystem::remove(path);
}
BENCHMARK(BM_AutoplayThreeMinutes)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
