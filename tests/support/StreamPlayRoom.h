#pragma once
// The loaded play room scene playing a dense stream (a cell every 33 ms, taps and holds in
// turn, about 64 views on the stage) on the headless backend, with an autoplay bot that presses
// and lifts a finger for every cell. What the steady-frame allocation test and the engine frame
// benchmark both measure: the whole FrameLoop::RunFrame of a real play.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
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
#include "tests/support/StreamBeatmap.h"

namespace QuorlinTest {

// Presses a finger at every cell's time and lifts it at its end (a tap one frame later); the
// schedule is made up front so the bot itself allocates nothing while frames are measured.
class AutoplayBot {
public:
    explicit AutoplayBot(const Korvo::Game::GameStageDataProvider& provider) {
        for (const auto& model : provider.TimelineModels) {
            const auto lane = static_cast<int>(model->DepartureKeyType());
            const bool hold = dynamic_cast<const Korvo::Game::HoldBeatmapCellModel*>(model.get()) != nullptr;
            _downs.push_back({static_cast<float>(model->Model.ts), lane});
            _ups.push_back(
                {static_cast<float>(model->Model.ts) + (hold ? static_cast<float>(model->Model.duration) : 0.0f),
                 lane});
        }
        std::stable_sort(_ups.begin(), _ups.end(), [](const Event& a, const Event& b) { return a.at < b.at; });
        for (int lane = 0; lane < 4; ++lane) {
            const auto c = Korvo::Game::LaneZones::KeyCentres(1080.0f)[static_cast<size_t>(lane)];
            _centres[static_cast<size_t>(lane)] = {c.x, c.y};
        }
    }
    void Step(float now) {
        auto& touch = Quorlin::Platform::TouchInput::Instance();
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
            _fingers[lane] = touch.PressFinger(_centres[static_cast<size_t>(lane)]);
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
    std::array<Quorlin::Platform::Vec2, 4> _centres{};
};

// The play room open on the stream, 16 s into it: a full stage, every pool and list grown to what
// the stream needs, past the one-time fifteen-second event. Frame() steps the bot (when
// `fingers`) and runs one frame.
class StreamPlayRoom {
public:
    // hitErrorBar: the play shows the hit-error bar.
    StreamPlayRoom(bool fingers, int cells, double musicSeconds, const char* assetsDir, bool hitErrorBar = false)
        : _fingers(fingers) {
        using namespace Quorlin::Platform;
        using namespace Korvo::Game;
        Engine::Instance().Reset();
        Engine::Instance().SetAssetsRoot(assetsDir);
        PlayRoom::RegisterPlayRoomHudComponents();
        RegisterPlayRoomTouchComponents();
        GameBeatmapCellDefine::RegisterComponents();
        HeadlessBackend::Options options;
        options.fps = 60.0;
        options.wallClockStartMs = 0;
        options.randomSeed = 1;
        _backend = std::make_unique<HeadlessBackend>(options);
        Engine::Instance().Attach();
        TouchInput::Instance().SetScreenSize({1080.0f, 1920.0f});

        auto stage = std::make_shared<StageModel>();
        stage->stage = StageMetaModel{};
        stage->stage->sid = "stream";
        stage->stage->aid = "stream";
        stage->stage->hp = 1000000; // a play without fingers never runs out of blood
        auto& hub = PlayRoomCenter::Instance();
        hub.PrepareLoading(stage);
        hub.SetShowsHitErrorBar(hitErrorBar);
        auto clip = std::make_shared<AudioClip>(
            std::vector<int16_t>(static_cast<size_t>(8000 * musicSeconds), 0), 8000, 1, "silence");
        hub.Prepare(std::make_shared<const ResourceWrapper>(StreamBeatmap(cells), clip));
        SceneManager::Instance().LoadScene("PlayRoom");
        SceneManager::Instance().Process();
        Scene* scene = SceneManager::Instance().ActiveScene();
        Node* root = scene != nullptr ? scene->FindPath("PlayRoom") : nullptr;
        if (root == nullptr) return;
        _controller = root->AddComponent<GameStageController>();
        _backend->RunFrame();
        _controller->Play();
        _bot = std::make_unique<AutoplayBot>(_controller->CurrentDataProvider());
        while (hub.PlayingTime() < 16000.0f)
            Frame();
    }
    ~StreamPlayRoom() {
        Korvo::Game::PlayRoomCenter::Instance().SetShowsHitErrorBar(false);
        Quorlin::Platform::Engine::Instance().Reset();
        _backend.reset();
    }
    StreamPlayRoom(const StreamPlayRoom&) = delete;
    StreamPlayRoom& operator=(const StreamPlayRoom&) = delete;

    // Null when the scene did not load.
    Korvo::Game::GameStageController* Controller() const { return _controller.Get(); }

    // The bot's step for this frame (outside what a measurement should count).
    void StepFingers() {
        if (_fingers && _bot) _bot->Step(Korvo::Game::PlayRoomCenter::Instance().PlayingTime());
    }
    void RunFrame() { _backend->RunFrame(); }
    void Frame() {
        StepFingers();
        RunFrame();
    }

private:
    bool _fingers;
    std::unique_ptr<Quorlin::Platform::HeadlessBackend> _backend;
    Quorlin::Platform::ComponentRef<Korvo::Game::GameStageController> _controller;
    std::unique_ptr<AutoplayBot> _bot;
};

} // namespace QuorlinTest
