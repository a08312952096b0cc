// The desktop keyboard path end to end on virtual time: SDL key events through SdlInput (the
// window's input mapping, the D F J K lane keys held at the lane centres) into the play room
// controller, which must judge a press in the very frame it arrives.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <cmath>
#include <memory>
#include <optional>

#include "PlayTestSupport.h"
#include "app/play/HeadlessPlay.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/backends/sdl/SdlInput.h"
#include "platform/core/Time.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TouchInput.h"
#include "content/hub/PlayRoomCenter.h"
#include "playroom/rules/LaneZones.h"
#include "playroom/view/controller/GameStageController.h"

namespace Quorlin::Play {
namespace {

using namespace Quorlin::Platform;

SDL_Event KeyEvent(bool down, SDL_Keycode key) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.repeat = 0;
    return e;
}

// Virtual frames like the headless play's, with the keys pressed through the window's input
// mapping: each tap's key goes down in the first frame at or past its time and up two frames later.
class KeyboardFrames final : public PlayFrames {
public:
    void Open() override {
        HeadlessBackend::Options o;
        o.fps = 60;
        o.wallClockStartMs = 0;
        o.randomSeed = 1;
        _backend = std::make_unique<HeadlessBackend>(o);
        Engine::Instance().Attach();
        TouchInput::Instance().SetScreenSize({HeadlessPlay::kScreenWidth, HeadlessPlay::kScreenHeight});
        std::array<Vec2, 4> centres{};
        for (int i = 0; i < 4; ++i) {
            const auto zone = Korvo::Game::LaneZones::PointsForKeyType(static_cast<Korvo::Game::GameDetailKeyType>(i),
                                                                       HeadlessPlay::kScreenWidth);
            for (const auto& p : zone) centres[i] = centres[i] + Vec2{p.x / 4, p.y / 4};
        }
        _input.SetWindowSize(540, 960);
        _input.SetLaneKeyPositions(centres);
    }
    bool RunUntil(const std::function<bool()>& finished) override {
        return _backend->RunUntil(finished, 60 * 60);
    }
    void EachFrame() override {
        auto* controller = Controller();
        if (controller == nullptr) return;
        const auto& models = controller->CurrentDataProvider().TimelineModels;
        const int64_t frame = Time::FrameCount();
        // A press made in the previous frame must have been judged before this frame began.
        if (_pressedFrame && *_pressedFrame == frame - 1) {
            judgedInTheFrameOfThePress += models[_next - 1]->HitResult().IsNone() ? 0 : 1;
        }
        if (_releaseFrame && frame >= *_releaseFrame) {
            _input.HandleEvent(KeyEvent(false, kKeys[_heldLane]));
            _releaseFrame.reset();
        }
        const float now = Korvo::Game::PlayRoomCenter::Instance().PlayingTime();
        if (_next < models.size() && models[_next]->Model.duration == 0 && now >= models[_next]->Model.ts &&
            !_releaseFrame) {
            _heldLane = static_cast<int>(models[_next]->DepartureKeyType());
            ASSERT_TRUE(models[_next]->HitResult().IsNone());
            _input.HandleEvent(KeyEvent(true, kKeys[_heldLane]));
            _pressedFrame = frame;
            _releaseFrame = frame + 2;
            ++_next;
            ++presses;
        }
    }
    int64_t Frames() const override { return _backend->NextFrame(); }
    double Seconds() const override { return _backend->VirtualSeconds(); }

    int presses = 0;
    int judgedInTheFrameOfThePress = 0;

private:
    static constexpr std::array<SDL_Keycode, 4> kKeys{SDLK_d, SDLK_f, SDLK_j, SDLK_k};

    static Korvo::Game::GameStageController* Controller() {
        Scene* scene = SceneManager::Instance().ActiveScene();
        if (scene == nullptr) return nullptr;
        for (size_t i = 0; i < scene->RootCount(); ++i)
            if (auto* c = scene->RootAt(i)->GetComponent<Korvo::Game::GameStageController>()) return c;
        return nullptr;
    }

    std::unique_ptr<HeadlessBackend> _backend;
    SdlInput _input;
    size_t _next = 0;
    int _heldLane = 0;
    std::optional<int64_t> _pressedFrame, _releaseFrame;
};

TEST(KeyboardPlayTest, LaneKeysAreJudgedInTheFrameTheyArriveAndStrikeTheirLanes) {
    Testing::TempFiles files;
    // Four taps, one on each lane, each under its own key.
    const auto beatmap = files.Write("taps.json", R"({"bpm": 120, "actions": [
      {"ts": 1000, "key": 0}, {"ts": 1500, "key": 1}, {"ts": 2000, "key": 2}, {"ts": 2500, "key": 3}]})");
    KeyboardFrames frames;
    PlayOptions options = Testing::OptionsFor(beatmap);
    const PlayOutcome outcome = HeadlessPlay::RunOn(frames, options, QUORLIN_ASSETS_DIR);

    EXPECT_EQ(outcome.ending, "finish");
    EXPECT_EQ(frames.presses, 4);
    EXPECT_EQ(frames.judgedInTheFrameOfThePress, 4);
    ASSERT_EQ(outcome.cells.size(), 4u);
    // Pressed within one 60 Hz frame of their time: every tap is struck, none missed.
    for (const auto& cell : outcome.cells) EXPECT_TRUE(cell.result == "Perfect" || cell.result == "Great") << cell.result;
}

} // namespace
} // namespace Quorlin::Play
