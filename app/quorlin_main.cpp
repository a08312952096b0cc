// quorlin: the game client. Sub-commands are added as the game grows; --help says what exists.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/Version.h"
#include "app/bootstrap/LocalServerBootstrap.h"
#include "app/bootstrap/ServiceSetup.h"
#include "app/play/PlayCommand.h"
#include "content/StageListData.h"
#include "platform/backends/sdl/SdlBackend.h"
#include "platform/core/AppPaths.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Time.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Node.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TouchInput.h"
#include "platform/net/HttpError.h"
#include "playroom/rules/LaneZones.h"
#include "playroom/view/GameBeatmapCellDefine.h"
#include "playroom/view/PlayRoomHudComponents.h"
#include "playroom/view/PlayRoomTouchComponents.h"
#include "server/GameServer.h"
#include "services/NetSettings.h"
#include "services/NetworkHelper.h"

namespace {

using namespace Quorlin::Platform;

// The lane keys' fingers sit at the centres of the lanes' touch zones.
std::array<Vec2, 4> LaneKeyCentres() {
    std::array<Vec2, 4> out{};
    for (int i = 0; i < 4; ++i) {
        const auto zone = Korvo::Game::LaneZones::PointsForKeyType(static_cast<Korvo::Game::GameDetailKeyType>(i), 1080.0f);
        Vec2 c;
        for (const auto& p : zone) c = c + Vec2{p.x / 4, p.y / 4};
        out[i] = c;
    }
    return out;
}

// Shown until the play room scene exists: the four lane zones (lit while a finger is in them),
// a text in the three scripts the game uses, a radial ring and a button, so the window, the
// letterboxing, the fonts and the input can be checked by eye.
void BuildTestScene() {
    Node* canvas = Node::Create("Canvas");
    canvas->SetAnchors({0, 0}, {1, 1});
    std::array<PolygonGraphic*, 4> lanes{};
    const Color laneColours[4] = {{0.30f, 0.55f, 1, 0.55f}, {0.55f, 0.40f, 1, 0.55f}, {1, 0.40f, 0.70f, 0.55f},
                                  {1, 0.65f, 0.30f, 0.55f}};
    for (int i = 0; i < 4; ++i) {
        Node* lane = Node::Create("Track" + std::to_string(i + 1), canvas);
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
    fill->SetType(ImageType::Filled);
    Node* pause = Node::Create("Pause", canvas);
    pause->SetSize({120, 120});
    pause->SetLocalPosition({420, 840, 0});
    pause->AddComponent<Image>()->SetColor({1, 1, 1, 0.8f});
    pause->AddComponent<Button>();

    auto relight = [lanes, laneColours] {
        for (int i = 0; i < 4; ++i) {
            Color c = laneColours[i];
            for (const auto& f : TouchInput::Instance().Fingers()) {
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
        fill->SetFillAmount(static_cast<float>(std::fmod(Time::FrameTime() / 3.0, 1.0)));
    });
}

// AppPaths::Init reads these; the sub-commands skip them.
bool IsDataDirArgument(int argc, char** argv, int& i) {
    const std::string a = argv[i];
    if (a.rfind("--data-dir=", 0) == 0) return true;
    if (a == "--data-dir" && i + 1 < argc) {
        ++i;
        return true;
    }
    return false;
}

// Starts the in-process server when no API host is configured; false (with the reason on
// standard error) when it cannot start.
bool StartLocalServer(Quorlin::App::LocalServerBootstrap& local, const std::string& contentDir) {
    try {
        Quorlin::App::LocalServerOptions options;
        options.contentDir = contentDir;
        local.StartIfNeeded(options);
        return true;
    } catch (const Quorlin::Server::GameServerError& e) {
        std::fprintf(stderr, "quorlin: cannot start the game server: %s\n", e.what());
        return false;
    }
}

// quorlin --catalogue [--content DIR]: the songs the API host offers, one per line.
int RunCatalogue(int argc, char** argv, int command) {
    std::string contentDir;
    for (int i = command + 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--content" && i + 1 < argc) {
            contentDir = argv[++i];
        } else if (!IsDataDirArgument(argc, argv, i)) {
            std::fprintf(stderr, "quorlin: unknown argument '%s' for --catalogue (see --help)\n", argv[i]);
            return 2;
        }
    }
    Quorlin::App::LocalServerBootstrap local;
    if (!StartLocalServer(local, contentDir)) return 1;
    const std::string host = Korvo::Utility::NetSettings::ApiHost();
    try {
        const auto response =
            Korvo::Utility::NetworkHelper::Send(Korvo::Utility::NetworkHelper::GetRequest("/quorlin/stage/list", std::nullopt));
        const auto list = Korvo::Utility::NetworkHelper::DataInResponse<Korvo::Game::StageListData>(response.body);
        if (!list) {
            std::fprintf(stderr, "quorlin: %s answered the catalogue list with a failure\n", host.c_str());
            return 1;
        }
        std::printf("%zu songs from %s\n", list->items ? list->items->size() : 0, host.c_str());
        for (const auto& song : list->items.value_or(std::vector<Korvo::Game::AudioModel>{})) {
            std::string title;
            for (const auto& stage : song.GetAllDifficulties()) {
                if (stage.stage && stage.stage->title) title = *stage.stage->title;
            }
            std::printf("%s\t%s\t%zu stages\n", song.aid.value_or("?").c_str(), title.c_str(),
                        song.GetAllDifficulties().size());
        }
    } catch (const Quorlin::Platform::HttpError& e) {
        std::fprintf(stderr, "quorlin: cannot read the catalogue from %s: %s\n", host.c_str(), e.what());
        return 1;
    }
    return 0;
}

// quorlin --window [--frames N] [--screenshot FILE] [--software] [--content DIR]
int RunWindow(int argc, char** argv, int command) {
    SdlBackend::Options options;
    long long frames = -1;
    std::string screenshot;
    std::string contentDir;
    for (int i = command + 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (IsDataDirArgument(argc, argv, i)) {
            continue;
        } else if (a == "--content" && i + 1 < argc) {
            contentDir = argv[++i];
        } else if (a == "--software") {
            options.softwareRenderer = true;
        } else if (a == "--frames" && i + 1 < argc) {
            char* end = nullptr;
            frames = std::strtoll(argv[++i], &end, 10);
            if (!end || *end != '\0' || frames < 0) {
                std::fprintf(stderr, "quorlin: --frames wants a non-negative number\n");
                return 2;
            }
        } else if (a == "--screenshot" && i + 1 < argc) {
            screenshot = argv[++i];
        } else {
            std::fprintf(stderr, "quorlin: unknown argument '%s' for --window (see --help)\n", argv[i]);
            return 2;
        }
    }
    Quorlin::App::LocalServerBootstrap local;
    if (!StartLocalServer(local, contentDir)) return 1;
    try {
        Engine::Instance().SetAssetsRoot(QUORLIN_ASSETS_DIR);
        SdlBackend backend(options);
        backend.SetLaneKeyPositions(LaneKeyCentres());
        // The scene's layout carries the HUD, touch and cell view components: without them
        // known the scene does not build and the window stays empty.
        Korvo::Game::PlayRoom::RegisterPlayRoomHudComponents();
        Korvo::Game::RegisterPlayRoomTouchComponents();
        Korvo::Game::GameBeatmapCellDefine::RegisterComponents();
        const bool haveRoom = std::filesystem::exists(std::filesystem::path(QUORLIN_ASSETS_DIR) / "Scenes" / "PlayRoom.json");
        if (!haveRoom || !SceneManager::Instance().LoadScene("PlayRoom")) BuildTestScene();
        backend.Run(frames);
        if (!screenshot.empty() && !backend.SaveScreenshot(screenshot)) return 1;
        std::printf("frames %lld, work per frame: median %.2f ms, p99 %.2f ms\n", static_cast<long long>(backend.FramesRun()),
                    backend.MedianFrameWorkMs(), backend.P99FrameWorkMs());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorlin: cannot open the window: %s\n", e.what());
        return 1;
    }
    return 0;
}

void PrintHelp() {
    std::printf(
        "quorlin %s - a four-lane rhythm game\n"
        "\n"
        "usage: quorlin [--help] [--version] [--data-dir DIR]\n"
        "               [--window [--frames N] [--screenshot FILE] [--software] [--content DIR]]\n"
        "               [--catalogue [--content DIR]]\n"
        "       quorlin play [--headless] (--beatmap FILE | --tutorial) [--music FILE.mp3] [--hp N] [--sid S]\n"
        "                    [--aid A] [--fps N] [--autoplay | --inputs FILE] [--ads none|fill]\n"
        "                    [--revive accept|decline] [--json]\n"
        "                    [--frames N] [--screenshot FILE] [--software] [--pause-at MS]  (window only)\n"
        "\n"
        "  --help      show this text\n"
        "  --version   print the version\n"
        "  --data-dir DIR  keep settings, the cache and the local server's database in DIR\n"
        "  --catalogue list the songs of the API host\n"
        "  --window    open the desktop window (the play room scene when it exists, else a test\n"
        "              scene); F11 fullscreen, F3 frame times, D F J K lanes, Escape pause\n"
        "    --frames N         close after N frames\n"
        "    --screenshot FILE  save the last frame as a PNG on closing\n"
        "    --software         use the software renderer\n"
        "  --content DIR  with no API host set (setting \"quorlin.api_host\"), the game starts its\n"
        "              own server on 127.0.0.1; DIR is its content (default: setting\n"
        "              \"quorlin.content_dir\", else the demo catalogue)\n"
        "  play        play a stage in the window (music on the audio device, D F J K and the\n"
        "              mouse judged, Escape pause) and print the result; --headless: without a\n"
        "              window on virtual time (--json: summary, ending and per-cell grades as one\n"
        "              JSON object); --tutorial: the built-in tutorial stage\n",
        QUORLIN_VERSION);
}

} // namespace

int main(int argc, char** argv) {
    if (argc <= 1 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintHelp();
        return 0;
    }
    // A headless play is self-contained: no data directory, no services, no server.
    if (std::strcmp(argv[1], "play") == 0)
        return Quorlin::Play::RunPlayCommand(std::vector<std::string>(argv + 2, argv + argc), QUORLIN_ASSETS_DIR, std::cout,
                                             std::cerr);
    if (!AppPaths::Init(argc, argv)) return 1;
    Quorlin::App::ServiceSetup::Install();
    // --data-dir may come first; the sub-command is the first other argument.
    int command = 1;
    while (command < argc && (std::strcmp(argv[command], "--data-dir") == 0 ||
                              std::strncmp(argv[command], "--data-dir=", 11) == 0)) {
        command += std::strcmp(argv[command], "--data-dir") == 0 ? 2 : 1;
    }
    if (command >= argc) {
        PrintHelp();
        return 0;
    }
    if (std::strcmp(argv[command], "--window") == 0) return RunWindow(argc, argv, command);
    if (std::strcmp(argv[command], "--catalogue") == 0) return RunCatalogue(argc, argv, command);
    if (std::strcmp(argv[command], "--version") == 0) {
        std::printf("quorlin %s\n", QUORLIN_VERSION);
        return 0;
    }
    std::fprintf(stderr, "quorlin: unknown argument '%s' (see --help)\n", argv[command]);
    return 2;
}
