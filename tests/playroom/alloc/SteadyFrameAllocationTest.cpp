// A steady frame of the loaded play room allocates nothing: the whole FrameLoop::RunFrame with
// about 70 views on the stage, with an autoplay bot's fingers judging every cell (scores, combo
// digits, badge, lane effects) and with nobody playing (every cell missed, the blood bar moving).
// Allocations are counted by replacing the global operator new in this test program.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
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
constexpr int kCells = 1200; // 40 s of stream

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

class SteadyFrameAllocations : public ::testing::TestWithParam<bool> {
protected:
    void TearDown() override {
        Engine::Instance().Reset();
        _backend.reset();
    }
    std::unique_ptr<HeadlessBackend> _backend;
};

TEST_P(SteadyFrameAllocations, NoHeapAllocationInAPlayRoomFrame) {
    const bool fingers = GetParam();
    Engine::Instance().Reset();
    Engine::Instance().SetAssetsRoot(QUORLIN_ASSETS_DIR);
    PlayRoom::RegisterPlayRoomHudComponents();
    RegisterPlayRoomTouchComponents();
    GameBeatmapCellDefine::RegisterComponents();
    HeadlessBackend::Options options;
    options.fps = kFps;
    options.wallClockStartMs = 0;
    options.randomSeed = 1;
    _backend = std::make_unique<HeadlessBackend>(options);
    Engine::Instance().Attach();
    TouchInput::Instance().SetScreenSize({1080.0f, 1920.0f});

    auto stage = std::make_shared<StageModel>();
    stage->stage = StageMetaModel{};
    stage->stage->sid = "alloc";
    stage->stage->aid = "alloc";
    stage->stage->hp = 1000000;
    auto& hub = PlayRoomCenter::Instance();
    hub.PrepareLoading(stage);
    auto clip = std::make_shared<AudioClip>(std::vector<int16_t>(8000 * 45, 0), 8000, 1, "silence");
    hub.Prepare(std::make_shared<const ResourceWrapper>(StreamBeatmap(), clip));
    ASSERT_TRUE(SceneManager::Instance().LoadScene("PlayRoom"));
    SceneManager::Instance().Process();
    Scene* scene = SceneManager::Instance().ActiveScene();
    Node* root = scene != nullptr ? scene->FindPath("PlayRoom") : nullptr;
    ASSERT_NE(root, nullptr);
    ComponentRef<GameStageController> controller = root->AddComponent<GameStageController>();
    _backend->RunFrame();
    controller->Play();
    AutoplayBot bot(controller->CurrentDataProvider());
    auto frame = [&] {
        if (fingers) bot.Step(hub.PlayingTime());
        _backend->RunFrame();
    };
    // A full stage, every pool and list grown to what the stream needs, and past the one-time
    // fifteen-second event.
    while (hub.PlayingTime() < 16000.0f)
        frame();

    long allocations = 0;
    size_t visible = 0;
    for (int i = 0; i < 20 * 60; ++i) {
        if (fingers) bot.Step(hub.PlayingTime());
        const long before = g_allocations.load(std::memory_order_relaxed);
        _backend->RunFrame();
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        visible = std::max(visible, controller->visibleBeatmapObjs.size());
    }
    EXPECT_GT(visible, 50u);
    if (fingers)
        EXPECT_GT(controller->ViewModel.Score, 0);
    else
        EXPECT_EQ(controller->ViewModel.Score, 0);
    EXPECT_EQ(allocations, 0) << "heap allocations in 1200 steady frames";
}

INSTANTIATE_TEST_SUITE_P(Frames, SteadyFrameAllocations, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "AutoplayFingers" : "NobodyPlaying"; });

} // namespace
