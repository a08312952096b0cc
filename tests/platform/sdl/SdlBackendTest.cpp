/*
 * Runs the SDL backend as a whole, window and renderer and engine together, on SDL's dummy video
 * driver. Events pushed onto SDL's queue are picked up by the frames that run afterwards, and the
 * tests read the outcome from the engine's singletons and the backend's counters. The singletons
 * outlive a test, so the engine is reset around the backend's lifetime.
 */
#include "platform/backends/sdl/SdlBackend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/core/SettingsStore.h"
#include "platform/core/Time.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/KeyInput.h"
#include "platform/engine/Node.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TouchInput.h"

using namespace Quorlin::Platform;

namespace {

// A real backend on SDL's dummy video driver: a window without a display, drawn by the
// software renderer, frames stepped by hand.
class SdlBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this variable when its video part starts, so it has to be set before the
        // backend is built.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        Engine::Instance().Reset();
        const auto dir = std::filesystem::path(::testing::TempDir()) / "quorlin-sdl-backend";
        // Emptied before it is opened, so that nothing an earlier run left there can be loaded.
        std::filesystem::remove_all(dir);
        settings.Open(dir);
        SdlBackend::Options o;
        o.hidden = true;
        o.softwareRenderer = true;
        o.vsync = false;
        o.frameCap = -1; // frames stepped by hand need no pacing
        o.audio = false;
        o.settings = &settings;
        backend = std::make_unique<SdlBackend>(o);
        // Lane centres in canvas units, left to right: four lanes of 270 on a canvas 1080 wide
        // give 135, 405, 675 and 945.
        backend->SetLaneKeyPositions({Vec2{135, 300}, Vec2{405, 300}, Vec2{675, 300}, Vec2{945, 300}});
    }
    void TearDown() override {
        // The backend was given a pointer to the settings and reads them while it runs, so it is
        // destroyed first, while they and the engine are still there.
        backend.reset();
        Engine::Instance().Reset();
    }
    SettingsStore settings;
    std::unique_ptr<SdlBackend> backend;
};

TEST_F(SdlBackendTest, FramesAdvanceTheClocksAndTheEngineSeesTheCanvas) {
    Node::Create("Box")->AddComponent<Image>();
    ASSERT_TRUE(backend->RunFrame());
    // The first frame has number 0 and no time before it, hence a delta of zero. After two frames
    // the number is 1, while FramesRun counts 2.
    EXPECT_EQ(Time::FrameCount(), 0);
    EXPECT_EQ(Time::DeltaTime(), 0.0f);
    ASSERT_TRUE(backend->RunFrame());
    EXPECT_EQ(Time::FrameCount(), 1);
    EXPECT_GE(Time::FrameTime(), 0.0f);
    EXPECT_EQ(TouchInput::Instance().ScreenSize(), (Vec2{1080, 1920}));
    EXPECT_TRUE(TouchInput::Instance().CutOuts().empty());
    EXPECT_EQ(backend->FramesRun(), 2);
}

TEST_F(SdlBackendTest, AKeyPressReachesFingerHandlersInTheFrameItArrives) {
    backend->RunFrame();
    // No frame has the number -1, so the value would show that the handler never ran.
    int64_t downFrame = -1;
    Vec2 where;
    TouchInput::Instance().AddFingerDownHandler([&](const Finger& f) {
        downFrame = Time::FrameCount();
        where = f.screenPosition;
    });
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_j;
    SDL_PushEvent(&e);
    backend->RunFrame();
    // The first RunFrame was frame 0 and the key was queued before the second, so the finger goes
    // down in frame 1. J plays the third lane, at x 675.
    EXPECT_EQ(downFrame, 1);
    EXPECT_EQ(where, (Vec2{675, 300}));
}

TEST_F(SdlBackendTest, FunctionKeysToggleTheReadoutAndQuitEndsTheLoop) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F3;
    SDL_PushEvent(&e);
    backend->RunFrame();
    EXPECT_TRUE(backend->FrameTimeReadoutShown());

    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    // The quit event is already queued when Run starts, so the loop meets it and returns 0.
    EXPECT_EQ(backend->Run(100), 0);
    EXPECT_TRUE(backend->QuitRequested());
}

TEST_F(SdlBackendTest, LaneKeysStoredWhileRunningPlayFromTheNextSceneOn) {
    const auto assets = std::filesystem::path(::testing::TempDir()) / "quorlin-sdl-backend-assets";
    std::filesystem::create_directories(assets / "Scenes");
    // LoadScene("Next") finds this file through the assets root. The stream is a temporary, so the
    // text is flushed and closed at the end of this statement, before the load reads it.
    std::ofstream(assets / "Scenes" / "Next.json") << R"({"nodes": []})";
    Engine::Instance().SetAssetsRoot(assets);
    std::vector<Vec2> downs;
    TouchInput::Instance().AddFingerDownHandler([&](const Finger& f) { downs.push_back(f.screenPosition); });
    auto press = [this](SDL_Keycode k) {
        // Down and up are both queued before the one frame, so the finger comes and goes within
        // it. That is why the test collects finger-down calls instead of looking at held fingers.
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.sym = k;
            SDL_PushEvent(&e);
        }
        backend->RunFrame();
    };
    settings.SetString("keyboard_lane_1", "A");
    press(SDLK_a);
    EXPECT_TRUE(downs.empty()) << "the scene that is open keeps the keys it opened with";
    ASSERT_TRUE(SceneManager::Instance().LoadScene("Next"));
    backend->RunFrame();
    press(SDLK_a);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0], (Vec2{135, 300}));
    std::filesystem::remove_all(assets);
}

TEST_F(SdlBackendTest, DuringAKeyCaptureTheWindowsOwnKeysAreOnlyNamed) {
    // Outside a capture F3 toggles the readout; here the same event may do no more than leave its
    // name in KeyInput.
    KeyInput::Instance().BeginCapture();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F3;
    SDL_PushEvent(&e);
    backend->RunFrame();
    EXPECT_FALSE(backend->FrameTimeReadoutShown());
    EXPECT_EQ(KeyInput::Instance().LastKeyName(), "F3");
    KeyInput::Instance().EndCapture();
}

} // namespace

namespace {

// The backend's own window (the one window of the test process).
SDL_Window* TheWindow() {
    // SDL 2 has no call that lists the windows, but ids are small numbers counted up from 1, so
    // trying them in turn finds the live one.
    for (Uint32 id = 1; id < 1024; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

TEST_F(SdlBackendTest, AnUnchangedPictureIsNotDrawnAgainAndTheWindowKeepsAMinimumSize) {
    // The fixture passes -1, and a negative request is reported as a cap of 0.
    EXPECT_EQ(backend->FrameCap(), 0.0) << "the fixture asks for no cap";
    Node* box = Node::Create("Box");
    auto* image = box->AddComponent<Image>();
    box->SetSize({100, 100});
    backend->RunFrame();
    backend->RunFrame();
    backend->RunFrame();
    EXPECT_EQ(backend->FramesRun(), 3);
    // The second and third frames ran without drawing because the picture was the same. FramesRun
    // and FramesDrawn part ways here.
    EXPECT_EQ(backend->FramesDrawn(), 1);
    image->SetColor({1, 0, 0, 1});
    backend->RunFrame();
    EXPECT_EQ(backend->FramesDrawn(), 2);

    // A resize makes the same picture stale.
    SDL_Window* window = TheWindow();
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 600, 1000);
    backend->RunFrame();
    EXPECT_EQ(backend->FramesDrawn(), 3);

    // The window never gets smaller than a quarter of the canvas.
    SDL_SetWindowSize(window, 100, 100);
    // A quarter of 1080 by 1920 is 270 by 480. SDL holds a requested size to the window's minimum,
    // so asking for 100 by 100 must not give less than that.
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_GE(w, 270);
    EXPECT_GE(h, 480);
}

TEST(SdlBackendPacingTest, WithoutVsyncTheCapIsTheDisplayRateOrTheFallback) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Engine::Instance().Reset();
    SdlBackend::Options o;
    o.hidden = true;
    o.softwareRenderer = true;
    o.audio = false;
    {
        // The scope destroys this backend before the next one is built, so two never live at once.
        SdlBackend paced(o);
        // The dummy display reports no refresh rate.
        EXPECT_EQ(paced.FrameCap(), 120.0);
    }
    // A positive cap from the options wins over both the display rate and the fallback.
    o.frameCap = 30;
    {
        SdlBackend slow(o);
        EXPECT_EQ(slow.FrameCap(), 30.0);
    }
    Engine::Instance().Reset();
}

} // namespace
