// The guide played from the keyboard alone, as a new player meets it in the window: SDL key
// events go through SDL's own event queue (dummy video driver) and the desktop input mapping
// into the play room, on virtual time so the run is the same on every machine. Space starts
// from the start panel, D F J K play, Escape pauses, Space resumes, and the guide finishes.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "app/play/HeadlessPlay.h"
#include "content/fetch/ResourceWrapper.h"
#include "content/hub/BeginnerGuiderHelper.h"
#include "content/hub/PlayRoomCenter.h"
#include "content/hub/SceneHelper.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/backends/sdl/SdlInput.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/KeyInput.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TouchInput.h"
#include "playroom/rules/LaneZones.h"
#include "playroom/rules/StageJsonParser.h"
#include "playroom/view/cells/GameBeatmapCellDefine.h"
#include "playroom/view/controller/GameStageController.h"
#include "playroom/view/hud/PlayRoomHudComponents.h"
#include "playroom/view/lanes/PlayRoomTouchComponents.h"

namespace Korvo::Game {
namespace {

using namespace Quorlin::Platform;
using StateMachines::GamePauseState;
using StateMachines::GamePlayingState;

// Indexed by lane number, the value that DepartureKeyType() is cast to in the play loop. The order
// has to match the lane centres that SetUp hands to the input mapping, or a key would strike
// another lane than the cell's.
constexpr std::array<SDL_Keycode, 4> kLaneKeys{SDLK_d, SDLK_f, SDLK_j, SDLK_k};

// A file that cannot be opened yields an empty string and no error here, so the caller must check
// what it makes of the text, as SetUp does with the parsed beatmap.
std::string ReadAsset(const char* rel) {
    std::ifstream in(std::string(QUORLIN_ASSETS_DIR) + "/" + rel, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class KeyboardGuideTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this hint while the video subsystem starts, so it has to be set before
        // SDL_InitSubSystem.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        // The event queue belongs to the whole process; whatever is waiting in it would otherwise
        // reach the first Frame() as input.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        Engine::Instance().Reset();
        Engine::Instance().SetAssetsRoot(QUORLIN_ASSETS_DIR);
        PlayRoom::RegisterPlayRoomHudComponents();
        RegisterPlayRoomTouchComponents();
        GameBeatmapCellDefine::RegisterComponents();
        SceneHelper::Reset();
        backend = std::make_unique<HeadlessBackend>(60.0);
        Engine::Instance().Attach();
        TouchInput::Instance().SetScreenSize(
            {Quorlin::Play::HeadlessPlay::kScreenWidth, Quorlin::Play::HeadlessPlay::kScreenHeight});
        // Each zone point adds a quarter of itself, so four points sum to their mean: x values 0,
        // 0, 100 and 100 give 50. This holds only for zones of exactly four points.
        std::array<Vec2, 4> centres{};
        for (int i = 0; i < 4; ++i)
            for (const auto& p : LaneZones::PointsForKeyType(static_cast<GameDetailKeyType>(i),
                                                             Quorlin::Play::HeadlessPlay::kScreenWidth))
                centres[i] = centres[i] + Vec2{p.x / 4, p.y / 4};
        input.SetWindowSize(540, 960);
        input.SetLaneKeyPositions(centres);

        auto& hub = PlayRoomCenter::Instance();
        hub.PrepareLoading(std::make_shared<StageModel>(BeginnerGuiderHelper::BeginnerModel(false)));
        auto beatmap = StageJsonParser::ParseFromJsonString(ReadAsset("Data/defbpm_en.json"));
        ASSERT_TRUE(beatmap);
        const int64_t seconds = Quorlin::Play::HeadlessPlay::SilenceSeconds(*beatmap);
        // Mono silence at 8000 samples a second, sized from the beatmap: 60 seconds take 480000
        // zero samples. The length has to be worked out before the beatmap is moved into the
        // resources below.
        auto clip = std::make_shared<AudioClip>(std::vector<int16_t>(static_cast<size_t>(seconds * 8000), 0), 8000, 1,
                                                "silence");
        hub.Prepare(std::make_shared<const ResourceWrapper>(std::move(beatmap), clip));
        ASSERT_TRUE(SceneManager::Instance().LoadScene("PlayRoom"));
        SceneManager::Instance().Process();
        Node* root = SceneManager::Instance().ActiveScene()->RootAt(0);
        controller = root->AddComponent<GameStageController>();
    }
    // Runs even when an ASSERT in SetUp stopped it halfway, so backend may still be null here. The
    // engine is reset while the backend still exists, and SDL is released last.
    void TearDown() override {
        Engine::Instance().Reset();
        PlayRoomCenter::Instance().TryDestroyRoom();
        SceneHelper::Reset();
        backend.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    // Only queues the event; nothing sees it until the next Frame(). The zeroed event keeps the
    // repeat count at 0, a fresh press. A failed ASSERT leaves this helper but not the test that
    // called it.
    static void Push(bool down, SDL_Keycode key) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // Both events are delivered in the same Frame(). Lane keys use Push instead, because they have
    // to stay down across frames.
    static void Tap(SDL_Keycode key) {
        Push(true, key);
        Push(false, key);
    }
    // What the window does each frame: SDL's queue into the input mapping, then the engine frame.
    void Frame() {
        SDL_PumpEvents();
        SDL_Event e;
        // The queue is emptied before the engine frame runs, in the order of pushing, so keys
        // pushed before Frame() count in that very frame.
        while (SDL_PollEvent(&e))
            input.HandleEvent(e);
        backend->RunFrame();
    }
    // The path starts at the controller's node. A missing node or text gives "(none)", so a wrong
    // path fails the comparison instead of crashing.
    std::string TextAt(const char* path) const {
        Node* n = controller->GetNode()->FindPath(path);
        auto* t = n != nullptr ? n->GetComponent<Text>() : nullptr;
        return t != nullptr ? t->String() : std::string("(none)");
    }

    std::unique_ptr<HeadlessBackend> backend;
    SdlInput input;
    GameStageController* controller = nullptr;
};

TEST_F(KeyboardGuideTest, SpaceStartsLaneKeysPlayEscapePausesSpaceResumesAndTheGuideFinishes) {
    Frame();
    Frame();
    // The start panel: the song, the lane keys, and nothing started.
    ASSERT_TRUE(controller->StartPanel()->ActiveSelf());
    EXPECT_FALSE(controller->PauseNode()->ActiveSelf());
    EXPECT_EQ(TextAt("StartPanel/SongTitle"), "First Steps");
    EXPECT_EQ(TextAt("StartPanel/Artist"), "Quorlin");
    EXPECT_EQ(TextAt("StartPanel/Keys/Key1/Label") + TextAt("StartPanel/Keys/Key2/Label") +
                  TextAt("StartPanel/Keys/Key3/Label") + TextAt("StartPanel/Keys/Key4/Label"),
              "DFJK");
    // Escape and Tab do not start a play.
    Tap(SDLK_ESCAPE);
    Tap(SDLK_TAB);
    // Thirty frames are half a second at 60 frames a second, enough for a start that comes a
    // little late to show.
    for (int i = 0; i < 30; ++i)
        Frame();
    ASSERT_TRUE(controller->StartPanel()->ActiveSelf());
    EXPECT_FALSE(controller->IsCountDownRunning());

    Tap(SDLK_SPACE);
    Frame();
    EXPECT_FALSE(controller->StartPanel()->ActiveSelf());
    // The playing state and the countdown hold together: the state changes in the first frame
    // after Space, before any cell is due.
    EXPECT_TRUE(controller->CurrentGameStateMachine().IsIn<GamePlayingState>());
    EXPECT_TRUE(controller->IsCountDownRunning());

    const auto& models = controller->CurrentDataProvider().TimelineModels;
    ASSERT_GT(models.size(), 4u);
    // Index of the next cell to press. The loop below stops at the first cell not yet due, so it
    // relies on the timeline being ordered by time.
    size_t next = 0;
    // A negative value means that the lane's key is up.
    std::array<float, 4> releaseAt{-1, -1, -1, -1}; // playing time at which a held lane key goes up
    bool paused = false;
    int frames = 0;
    auto& hub = PlayRoomCenter::Instance();
    // The frame limit is 300 virtual seconds at 60 frames a second, so a guide that never ends
    // fails the checks below instead of hanging.
    while (!controller->HasLeftRoom() && frames++ < 60 * 300) {
        const float now = hub.PlayingTime();
        bool held = false;
        for (int lane = 0; lane < 4; ++lane) {
            // Releases come before presses, so a lane freed in this frame can be struck again in
            // the same one: its up event is queued ahead of the new down.
            if (releaseAt[lane] >= 0 && now >= releaseAt[lane]) {
                Push(false, kLaneKeys[lane]);
                releaseAt[lane] = -1;
            }
            held = held || releaseAt[lane] >= 0;
        }
        // Halfway through, with no key held: Escape pauses, Space resumes after a look at the panel.
        if (!paused && next == models.size() / 2 && !held) {
            Tap(SDLK_ESCAPE);
            Frame();
            ASSERT_TRUE(controller->CurrentGameStateMachine().IsIn<GamePauseState>());
            ASSERT_TRUE(controller->PauseNode()->ActiveSelf());
            EXPECT_EQ(TextAt("StartButton/KeysHint"), "Space / Enter / Esc: resume");
            // Playing time must stand exactly still through a second of paused frames, not merely
            // slow down.
            const float frozen = hub.PlayingTime();
            for (int i = 0; i < 60; ++i)
                Frame();
            EXPECT_EQ(hub.PlayingTime(), frozen);
            Tap(SDLK_SPACE);
            Frame();
            ASSERT_TRUE(controller->CurrentGameStateMachine().IsIn<GamePlayingState>());
            EXPECT_FALSE(controller->PauseNode()->ActiveSelf());
            EXPECT_TRUE(controller->IsCountDownRunning());
            paused = true;
            // The time read at the top of this pass is from before the pause, so the next pass
            // reads it afresh before any key is pressed.
            continue;
        }
        // Cells that share a time are all pressed in one frame, as long as their lanes are free.
        while (next < models.size() && now >= models[next]->Model.ts) {
            const int lane = static_cast<int>(models[next]->DepartureKeyType());
            if (releaseAt[lane] >= 0) break; // the lane's key is still down; press it next frame
            Push(true, kLaneKeys[lane]);
            // A hold is timed from its actual press, which is never before ts. Pressed at 3010 for
            // a cell at 3000 lasting 1000, it goes up at 4010 or later, so not before the tail at
            // 4000.
            const float duration = static_cast<float>(models[next]->Model.duration);
            // Taps go up two frames later; holds at their tail.
            releaseAt[lane] = now + (duration > 0 ? duration : 2000.0f / 60.0f);
            ++next;
        }
        Frame();
    }
    // The pause needs a moment with no key down while next stands at the middle cell. Held keys
    // could let that moment pass, so this shows that it was really taken.
    EXPECT_TRUE(paused);
    EXPECT_EQ(next, models.size());
    ASSERT_TRUE(controller->HasLeftRoom());
    ASSERT_TRUE(controller->LastEndingRecord().has_value());
    EXPECT_EQ(controller->LastEndingRecord()->type, "finish");
    EXPECT_EQ(SceneHelper::LastRequestedScene(), SceneHelper::kEndRoom);
    // Read from the hub while the room still exists; TearDown destroys it.
    const ResultSummary summary = hub.GetResultSummary();
    EXPECT_EQ(summary.miss, 0);
    EXPECT_TRUE(summary.allCombo);
}

} // namespace
} // namespace Korvo::Game
