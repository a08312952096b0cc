/*
 * Opens the desktop window on the play room, or on a hand-built test scene when that cannot be
 * loaded, and runs frames until the loop ends. The arguments and the screenshot path are checked
 * before anything starts. Then come the local server, the assets root, the window and the
 * component registrations, and only after those the scene load. The screenshot and the frame
 * report are made after the loop, while the window still exists.
 */
#include "app/commands/WindowCommand.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "app/commands/CommandSupport.h"
#include "app/commands/WindowLoop.h"
#include "app/play/GameShutdown.h"
#include "app/play/LaneKeyPositions.h"
#include "platform/backends/sdl/SdlBackend.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/MainThreadDispatcher.h"
#include "platform/core/Time.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Node.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TouchInput.h"
#include "playroom/rules/LaneZones.h"
#include "playroom/view/cells/GameBeatmapCellDefine.h"
#include "playroom/view/hud/PlayRoomHudComponents.h"
#include "playroom/view/lanes/PlayRoomTouchComponents.h"
#include "screens/I18N.h"
#include "screens/LocalizationManager.h"
#include "screens/ToastManager.h"

namespace Quorlin::App {

using namespace Quorlin::Platform;

namespace {

// Shown until the play room scene exists: the four lane zones (lit while a finger is in them),
// a text in the three scripts the game uses, a radial ring and a button, so the window, the
// letterboxing, the fonts and the input can be checked by eye.
void BuildTestScene() {
    Node* canvas = Node::Create("Canvas");
    canvas->SetAnchors({0, 0}, {1, 1});
    std::array<PolygonGraphic*, 4> lanes{};
    const Color laneColours[4] = {{0.30f, 0.55f, 1, 0.55f}, {0.55f, 0.40f, 1, 0.55f}, {1, 0.40f, 0.70f, 0.55f},
                                  {1, 0.65f, 0.30f, 0.55f}};
    // The index i serves as key type, colour index and slot in lanes, which lets relight compare a
    // judged zone with it directly.
    for (int i = 0; i < 4; ++i) {
        Node* lane = Node::Create("Track" + std::to_string(i + 1), canvas);
        // Shifts the zone's points by half the 1080 width and by 960, so a point at (540, 960)
        // lands on the canvas's origin.
        lane->SetLocalPosition({-540, -960, 0}); // node space = canvas space
        auto* poly = lane->AddComponent<PolygonGraphic>();
        std::vector<Vec2> pts;
        for (const auto& p : Korvo::Game::LaneZones::PointsForKeyType(static_cast<Korvo::Game::GameDetailKeyType>(i), 1080.0f))
            pts.push_back({p.x, p.y});
        poly->SetPoints(std::move(pts));
        poly->SetColor(laneColours[i]);
        lanes[i] = poly;
    }
    Node* title = Node::Create("Title", canvas);
    title->SetSize({1000, 120});
    title->SetLocalPosition({0, 700, 0});
    auto* text = title->AddComponent<Text>();
    text->SetText("Quorlin  パーフェクト  퍼펙트");
    text->SetFontSize(64);
    Node* ring = Node::Create("Ring", canvas);
    ring->SetSize({240, 240});
    ring->SetLocalPosition({0, 300, 0});
    auto* fill = ring->AddComponent<Image>();
    fill->SetColor({0.4f, 0.9f, 1, 1});
    // The fill amount set in the Update callback below applies to this image type.
    fill->SetType(ImageType::Filled);
    Node* pause = Node::Create("Pause", canvas);
    pause->SetSize({120, 120});
    pause->SetLocalPosition({420, 840, 0});
    pause->AddComponent<Image>()->SetColor({1, 1, 1, 0.8f});
    pause->AddComponent<Button>();

    // Works out all four lanes afresh from the fingers now listed instead of following the one
    // that changed, so a lane holding two fingers stays lit when one leaves. Both arrays are
    // captured by copy because the handlers outlive this function.
    auto relight = [lanes, laneColours] {
        for (int i = 0; i < 4; ++i) {
            // Starts from the base colour with its alpha of 0.55, so a lane without a finger goes
            // dim again; a finger raises the alpha to 1.
            Color c = laneColours[i];
            for (const auto& f : TouchInput::Instance().Fingers()) {
                // The result is empty for a finger outside the zones, which then lights nothing.
                // The width must match the one the polygons were built with.
                auto lane = Korvo::Game::LaneZones::JudgeGameDetailKeyType({f.screenPosition.x, f.screenPosition.y}, 1080.0f);
                if (lane && static_cast<int>(*lane) == i) c.a = 1;
            }
            lanes[i]->SetColor(c);
        }
    };
    TouchInput::Instance().AddFingerDownHandler([relight](const Finger&) { relight(); });
    TouchInput::Instance().AddFingerMoveHandler([relight](const Finger&) { relight(); });
    TouchInput::Instance().AddFingerUpHandler([relight](const Finger&) { relight(); });
    FrameLoop::Instance().Add(FramePhase::Update, [fill] {
        // The remainder keeps the amount in 0 to 1 and restarts the ring every 3 units of frame
        // time: at 7.5 the quotient is 2.5, so the ring is half full.
        fill->SetFillAmount(static_cast<float>(std::fmod(Time::FrameTime() / 3.0, 1.0)));
    });
}

} // namespace

// quorlin --window [--frames N] [--screenshot FILE] [--software] [--content DIR] [--toast KEY]
int RunWindow(int argc, char** argv, int command) {
    SdlBackend::Options options;
    long long frames = -1;
    std::string screenshot;
    std::string contentDir;
    std::string toastKey;
    for (int i = command + 1; i < argc; ++i) {
        const std::string a = argv[i];
        std::string v;
        // Data folder arguments are recognised only to let them pass; nothing in this function
        // uses them.
        if (IsDataDirArgument(argc, argv, i)) {
            continue;
        } else if (a == "--content") {
            if (!TakeValue(argc, argv, i, contentDir)) return 2;
        } else if (a == "--software") {
            options.softwareRenderer = true;
        } else if (a == "--frames") {
            if (!TakeValue(argc, argv, i, v) || !ParseFrames(v, frames)) return 2;
        } else if (a == "--screenshot") {
            if (!TakeValue(argc, argv, i, screenshot)) return 2;
        } else if (a == "--toast") {
            if (!TakeValue(argc, argv, i, toastKey)) return 2;
        } else {
            std::fprintf(stderr, "quorlin: unknown argument '%s' for --window (see --help)\n", argv[i]);
            return 2;
        }
    }
    // Checked up front, so a failure ends the command before the server and the window start and
    // not after a whole run.
    if (!CheckScreenshotPath(screenshot)) return 1;
    Quorlin::App::LocalServerBootstrap local;
    if (!StartLocalServer(local, contentDir)) return 1;
    try {
        Engine::Instance().SetAssetsRoot(QUORLIN_ASSETS_DIR);
        // Declared after the server: the run's scenes, services and window end first.
        Quorlin::Play::GameLifetime<SdlBackend> game;
        SdlBackend& backend = game.Open(options);
        ReportAudioProblem(backend.AudioProblem());
        // Uses the same 1080 width as the lane zones of the test scene.
        backend.SetLaneKeyPositions(Quorlin::Play::LaneKeyPositions(1080.0f));
        // The scene's layout carries the HUD, touch and cell view components: without them
        // known the scene does not build and the window stays empty.
        Korvo::Game::PlayRoom::RegisterPlayRoomHudComponents();
        Korvo::Game::RegisterPlayRoomTouchComponents();
        Korvo::Game::GameBeatmapCellDefine::RegisterComponents();
        // A missing file skips the load attempt, and a load that fails takes the same way out to
        // the test scene.
        const bool haveRoom = std::filesystem::exists(std::filesystem::path(QUORLIN_ASSETS_DIR) / "Scenes" / "PlayRoom.json");
        if (!haveRoom || !SceneManager::Instance().LoadScene("PlayRoom")) BuildTestScene();
        if (!toastKey.empty()) {
            // A developer aid: shows the toast of a localized text over the scene, to look at
            // the toast's style and timing in the window.
            Korvo::Game::LocalizationManager::Instance()->LoadLocalizedText();
            // Posted with a delay because the loop has not run a frame yet. The lambda holds its
            // own copy of the key.
            MainThreadDispatcher::Instance().PostAfter(0.1, [toastKey] {
                Korvo::Game::ToastManager::Instance()->Show(Korvo::Game::I18N::Text(toastKey, toastKey));
            });
        }
        // quitAt and pauseAtMs keep their defaults, so this command never asks for a pause, and
        // only the frame budget, a closed window or a signal ends its loop.
        WindowLoopOptions loop;
        loop.frames = frames;
        RunWindowLoop(backend, loop);
        std::string why;
        // Has to stay inside the try block, where game still holds the window open. A failed save
        // returns 1 and leaves out the frame report.
        if (!screenshot.empty() && !backend.SaveScreenshot(screenshot, &why)) {
            std::fprintf(stderr, "quorlin: cannot save the screenshot: %s\n", why.c_str());
            return 1;
        }
        PrintFrameReport(backend);
    } catch (const NoDisplayError& e) {
        // Caught ahead of the general handler so its message is printed without the "cannot open
        // the window" prefix. In both handlers game has already been torn down by the unwinding,
        // while the local server still exists.
        std::fprintf(stderr, "quorlin: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorlin: cannot open the window: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace Quorlin::App
