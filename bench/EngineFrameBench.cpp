// One whole engine frame of the loaded play room: everything FrameLoop::RunFrame does (timers,
// dispatch, finger delivery, the controller's spawn/move/recycle/judge step, every component's
// Update, tweens, the Late phase) on the headless backend, with a dense stream that keeps about
// 64 views on the stage.
//  - BM_EngineFrame/fingers:1 — an autoplay bot presses and lifts a finger for every cell, so
//    every frame judges, scores and pops the HUD up.
//  - BM_EngineFrame/fingers:0 — nobody plays: every cell is missed.
// Counters: median and 99th percentile of the frame times (µs) and heap allocations per frame,
// counted by replacing the global operator new.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "content/fetch/ResourceWrapper.h"
#include "content/hub/PlayRoomCenter.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TouchInput.h"
#include "playroom/rules/HoldBeatmapCellModel.h"
#include "playroom/rules/LaneZones.h"
#include "playroom/view/cells/GameBeatmapCellDefine.h"
#include "playroom/view/controller/GameStageController.h"
#include "playroom/view/hud/PlayRoomHudComponents.h"
#include "playroom/view/lanes/PlayRoomTouchComponents.h"

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
// The standard library's temporary buffers come through the nothrow forms.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

using namespace Quorlin::Platform;
using namespace Korvo::Game;

constexpr double kFps = 60.0;
constexpr int32_t kSpacingMs = 33;
constexpr int kCells = 6000; // 200 s of stream

BeatmapModel StreamBeatmap() {
    BeatmapModel beatmap;
    beatmap.bpm = 120;
    for (int i = 0; i < kCells; ++i) {
        BeatmapActionModel a;
        a.ts = 2000 + i * kSpacingMs;
        a.keyValue = i % 4;
        a.at = i % 2 ? 2 : 0;
        a.duration = i % 2 ? 600 : 0;
        beatmap.actions.push_back(a);
    }
    beatmap.NumberActions();
    return beatmap;
}

Vec2 LaneCentre(int lane) {
    const auto zone = LaneZones::PointsForKeyType(static_cast<GameDetailKeyType>(lane), 1080.0f);
    Vec2 c;
    for (const auto& p : zone)
        c = c + Vec2{p.x / 4, p.y / 4};
    return c;
}

// Presses a finger at every cell's time and lifts it at its end (a tap one frame later); the
// schedule is made up front so the bot itself allocates nothing while frames are measured.
class AutoplayBot {
public:
    explicit AutoplayBot(const GameStageDataProvider& provider) {
        for (const auto& model : provider.TimelineModels) {
            const auto lane = static_cast<int>(model->DepartureKeyType());
            const bool hold = dynamic_cast<const HoldBeatmapCellModel*>(model.get()) != nullptr;
            _downs.push_back({static_cast<float>(model->Model.ts), lane});
            _ups.push_back(
                {static_cast<float>(model->Model.ts) + (hold ? static_cast<float>(model->Model.duration) : 0.0f),
                 lane});
        }
        std::stable_sort(_ups.begin(), _ups.end(), [](const Event& a, const Event& b) { return a.at < b.at; });
        _fingers.fill(0);
    }
    void Step(float now) {
        auto& touch = TouchInput::Instance();
        while (_nextUp < _ups.size() && _ups[_nextUp].at <= now && _nextUp < _nextDown) {
            const int lane = _ups[_nextUp++].lane;
            if (_fingers[lane] != 0 && !_pressedThisFrame[lane]) {
                touch.ReleaseFinger(_fingers[lane]);
                _fingers[lane] = 0;
            }
        }
        _pressedThisFrame.fill(false);
        while (_nextDown < _downs.size() && _downs[_nextDown].at <= now) {
            const int lane = _downs[_nextDown++].lane;
            if (_fingers[lane] != 0) touch.ReleaseFinger(_fingers[lane]);
            _fingers[lane] = touch.PressFinger(LaneCentre(lane));
            _pressedThisFrame[lane] = true;
        }
    }

private:
    struct Event {
        float at;
        int lane;
    };
    std::vector<Event> _downs, _ups;
    size_t _nextDown = 0, _nextUp = 0;
    std::array<int, 4> _fingers{};
    std::array<bool, 4> _pressedThisFrame{};
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

void BM_EngineFrame(benchmark::State& state) {
    const bool fingers = state.range(0) != 0;
    Engine::Instance().Reset();
    Engine::Instance().SetAssetsRoot(QUORLIN_ASSETS_DIR);
    PlayRoom::RegisterPlayRoomHudComponents();
    RegisterPlayRoomTouchComponents();
    GameBeatmapCellDefine::RegisterComponents();
    HeadlessBackend::Options options;
    options.fps = kFps;
    options.wallClockStartMs = 0;
    options.randomSeed = 1;
    auto backend = std::make_unique<HeadlessBackend>(options);
    Engine::Instance().Attach();
    TouchInput::Instance().SetScreenSize({1080.0f, 1920.0f});

    auto stage = std::make_shared<StageModel>();
    stage->stage = StageMetaModel{};
    stage->stage->sid = "bench";
    stage->stage->aid = "bench";
    stage->stage->hp = 1000000; // a play without fingers never runs out of blood
    auto& hub = PlayRoomCenter::Instance();
    hub.PrepareLoading(stage);
    auto clip = std::make_shared<AudioClip>(std::vector<int16_t>(8000 * 210, 0), 8000, 1, "silence");
    hub.Prepare(std::make_shared<const ResourceWrapper>(StreamBeatmap(), clip));
    SceneManager::Instance().LoadScene("PlayRoom");
    SceneManager::Instance().Process();
    Scene* scene = SceneManager::Instance().ActiveScene();
    Node* root = scene != nullptr ? scene->FindPath("PlayRoom") : nullptr;
    if (root == nullptr) {
        state.SkipWithError("no play room scene");
        return;
    }
    ComponentRef<GameStageController> controller = root->AddComponent<GameStageController>();
    backend->RunFrame();
    controller->Play();
    AutoplayBot bot(controller->CurrentDataProvider());

    auto frame = [&] {
        if (fingers) bot.Step(hub.PlayingTime());
        backend->RunFrame();
    };
    // Into the stream with a full stage and every pool grown, past the one-time fifteen-second
    // event.
    while (hub.PlayingTime() < 16000.0f)
        frame();

    std::vector<double> times;
    times.reserve(static_cast<size_t>(state.max_iterations));
    double visible = 0;
    long allocations = 0;
    for (auto _ : state) {
        if (fingers) bot.Step(hub.PlayingTime());
        const long before = g_allocations.load(std::memory_order_relaxed);
        const auto t0 = std::chrono::steady_clock::now();
        backend->RunFrame();
        const auto t1 = std::chrono::steady_clock::now();
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        if (GameStageController* c = controller.Get()) visible += static_cast<double>(c->visibleBeatmapObjs.size());
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["median_us"] = Percentile(times, 0.5);
    state.counters["p99_us"] = Percentile(times, 0.99);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / n;
    state.counters["visible"] = visible / n;
    if (GameStageController* c = controller.Get()) state.counters["score"] = c->ViewModel.Score;
    Engine::Instance().Reset();
    backend.reset();
}
// 9000 frames = 150 s of the stream from 16 s, inside the 200 s beatmap.
BENCHMARK(BM_EngineFrame)->Arg(1)->Arg(0)->ArgName("fingers")->Iterations(9000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
