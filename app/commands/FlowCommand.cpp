/*
 * Runs the game flow headless or in a window and turns the way it ended into an exit status.
 * RunFlow parses the arguments once and picks the runner from the result. The headless path hands
 * its leftover arguments to the play runner's parser, then runs either a script or a single flow;
 * the window path opens the backend and loops until the run ends. Where a stage is looked up, the
 * local server is started first, because the catalogue may come from it. In each runner the server
 * object is declared before the flow that uses it, so it is destroyed after it.
 */
#include "app/commands/FlowCommand.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands/CommandSupport.h"
#include "app/commands/HouseAdServing.h"
#include "app/commands/PushStartup.h"
#include "app/commands/WindowLoop.h"
#include "app/flow/FlowReplay.h"
#include "app/flow/GameFlow.h"
#include "app/flow/HeadlessFlow.h"
#include "app/flow/ScriptParser.h"
#include "app/flow/ScriptRunner.h"
#include "app/play/GameShutdown.h"
#include "app/play/LaneKeyPositions.h"
#include "app/play/PlayInputs.h"
#include "app/play/PlayOptions.h"
#include "app/play/QuitSignal.h"
#include "content/local/MyMusicStore.h"
#include "platform/backends/sdl/SdlBackend.h"
#include "platform/core/AppPaths.h"
#include "platform/core/AssetCatalogue.h"
#include "platform/core/Time.h"
#include "platform/engine/Engine.h"
#include "screens/MyMusicDrop.h"
#include "screens/main/MainViewController.h"
#include "screens/search/SearchView.h"

namespace Quorlin::App {

using namespace Quorlin::Platform;

namespace {

// In these fields a negative number, an empty string or an empty optional means the option was not
// given. The values are fit for use only after Parse has returned true, since it writes some of
// them before checking them.
struct FlowArguments {
    bool headless = false;
    std::string sid;
    std::string contentDir;
    long long frames = -1;
    std::string screenshot;
    std::string drop; // a developer option: a file dropped on the window at the start
    bool software = false;
    double pauseAtMs = -1;
    bool openSettings = false;
    std::string searchText;
    bool openCalibration = false; // `calibrate` or --calibrate: the calibration panel at the main list
    std::optional<Quorlin::Play::PlayMoment> quitAt;
    std::string script;                // --script FILE (headless)
    long long clockMs = -1;            // --clock MS: the wall clock's start (headless); else 0
    std::vector<std::string> playArgs; // handed to the play runner's parser
};

// False with the reason on standard error.
bool Parse(int argc, char** argv, int command, FlowArguments& out) {
    // Remembers that a window option was seen. The clash with --headless is judged after the loop,
    // so the two may come in either order.
    bool windowOnly = false;
    for (int i = command; i < argc; ++i) {
        const std::string a = argv[i];
        std::string v;
        // --start needs no field of its own: a run without --stage begins at the first scene
        // anyway.
        if (IsDataDirArgument(argc, argv, i) || a == "--start") continue;
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--stage") {
            if (!TakeValue(argc, argv, i, out.sid)) return false;
        } else if (a == "--script") {
            if (!TakeValue(argc, argv, i, out.script)) return false;
        } else if (a == "--clock") {
            if (!TakeValue(argc, argv, i, v)) return false;
            // strtoll reports overflow only through errno and never clears it, so errno is zeroed
            // first. The end pointer refuses "12x", and the test for an empty text is needed
            // because "" would otherwise pass as 0.
            char* end = nullptr;
            errno = 0;
            out.clockMs = std::strtoll(v.c_str(), &end, 10);
            if (v.empty() || !end || *end != '\0' || errno != 0 || out.clockMs < 0) {
                std::fprintf(stderr, "quorlin: --clock wants milliseconds since 1970, not '%s'\n", v.c_str());
                return false;
            }
        } else if (a == "--content") {
            if (!TakeValue(argc, argv, i, out.contentDir)) return false;
        } else if (a == "--software") {
            out.software = windowOnly = true;
        } else if (a == "calibrate" || a == "--calibrate") {
            out.openCalibration = true;
        } else if (a == "--settings") {
            out.openSettings = windowOnly = true;
        } else if (a == "--search") {
            if (!TakeValue(argc, argv, i, out.searchText) || out.searchText.empty()) return false;
            windowOnly = true;
        } else if (a == "--drop") {
            if (!TakeValue(argc, argv, i, out.drop)) return false;
            windowOnly = true;
        } else if (a == "--screenshot") {
            if (!TakeValue(argc, argv, i, out.screenshot)) return false;
            windowOnly = true;
        } else if (a == "--frames") {
            if (!TakeValue(argc, argv, i, v) || !ParseFrames(v, out.frames)) return false;
            windowOnly = true;
        } else if (a == "--pause-at") {
            if (!TakeValue(argc, argv, i, v)) return false;
            char* end = nullptr;
            // strtod also reads "inf" and "nan", hence the isfinite test; "1e3" is accepted as
            // 1000. A negative time is refused, which keeps -1 free to mean that no pause was
            // asked for.
            out.pauseAtMs = std::strtod(v.c_str(), &end);
            if (v.empty() || !end || *end != '\0' || !std::isfinite(out.pauseAtMs) || out.pauseAtMs < 0) {
                std::fprintf(stderr, "quorlin: --pause-at wants a playing time in ms, not '%s'\n", v.c_str());
                return false;
            }
            windowOnly = true;
        } else if (a == "--quit-at") {
            if (!TakeValue(argc, argv, i, v)) return false;
            out.quitAt = Quorlin::Play::ParsePlayMoment(v);
            if (!out.quitAt) {
                std::fprintf(stderr, "quorlin: --quit-at wants one of %s, not '%s'\n", Quorlin::Play::PlayMomentNames(),
                             v.c_str());
                return false;
            }
            // The moment is kept twice: parsed in quitAt for the window loop, and as text for the
            // play runner's parser, which the headless path uses.
            out.playArgs.push_back(a);
            out.playArgs.push_back(v);
        } else if (a == "--beatmap" || a == "--music" || a == "--hp" || a == "--sid" || a == "--aid") {
            // The stage brings these; taking them here would play something else than was loaded.
            std::fprintf(stderr, "quorlin: %s belongs to `quorlin play`; the stage brings its own\n", a.c_str());
            return false;
        } else {
            // An argument not known here cannot be refused yet, because --headless may still
            // follow and make it a play option.
            out.playArgs.push_back(a);
        }
    }
    if (!out.headless) {
        // No play parser runs for the window, so whatever is left over is an error. The exception
        // is --quit-at, which was stored as two entries: the inner ++i steps onto its value and
        // the loop's own ++i moves past it.
        for (size_t i = 0; i < out.playArgs.size(); ++i) {
            if (out.playArgs[i] == "--quit-at") {
                ++i;
                continue;
            }
            std::fprintf(stderr, "quorlin: unknown argument '%s' (see --help)\n", out.playArgs[i].c_str());
            return false;
        }
    }
    // The clock is tested with >= 0 because 0 is a valid start and counts as given.
    if (!out.headless && (!out.script.empty() || out.clockMs >= 0)) {
        std::fprintf(stderr, "quorlin: --script and --clock are for --headless\n");
        return false;
    }
    if (out.headless && windowOnly) {
        std::fprintf(stderr, "quorlin: --frames, --screenshot, --software, --pause-at and --drop are for the window\n");
        return false;
    }
    return true;
}

// A null result has three meanings, told apart by status: 0 when no stage was asked for, 2 when
// the catalogue does not have it, 1 when the catalogue cannot be read. Callers must therefore test
// status and not the pointer.
std::shared_ptr<Korvo::Game::StageModel> ResolveStage(const std::string& sid, int& status) {
    status = 0;
    if (sid.empty()) return nullptr;
    try {
        auto stage = GameFlow::FindStage(sid);
        if (!stage) {
            std::fprintf(stderr, "quorlin: the catalogue has no stage '%s' (see `quorlin stages`)\n", sid.c_str());
            status = 2;
        }
        return stage;
    } catch (const CatalogueError& e) {
        std::fprintf(stderr, "quorlin: cannot read the catalogue: %s\n", e.what());
        status = 1;
        return nullptr;
    }
}

// A script is read whole; larger than this it is refused before it is parsed.
constexpr std::streamsize kMaxScriptBytes = 1 << 20;

int RunScript(const FlowArguments& args, const Quorlin::Play::PlayOptions& options) {
    std::ifstream in(args.script, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "quorlin: cannot read the script %s\n", args.script.c_str());
        return 2;
    }
    // Asks for one byte more than the limit, so a full script can be told from one that is too
    // large. A file of 1048576 bytes yields that count and passes; a longer one yields 1048577 and
    // is refused. The file's size is never queried.
    std::string text(static_cast<size_t>(kMaxScriptBytes) + 1, '\0');
    in.read(text.data(), kMaxScriptBytes + 1);
    text.resize(static_cast<size_t>(in.gcount()));
    if (static_cast<std::streamsize>(text.size()) > kMaxScriptBytes) {
        std::fprintf(stderr, "quorlin: the script %s is larger than 1 MiB\n", args.script.c_str());
        return 2;
    }
    std::string error;
    auto script = ScriptParser::Parse(text, error);
    if (!script) {
        std::fprintf(stderr, "quorlin: %s: %s\n", args.script.c_str(), error.c_str());
        return 2;
    }
    if (!args.sid.empty()) {
        std::fprintf(stderr, "quorlin: a script starts at the splash; --stage is not for --script\n");
        return 2;
    }
    if (options.input == Quorlin::Play::PlayOptions::Input::File) {
        std::fprintf(stderr, "quorlin: a script's fingers are its own down/up lines; --inputs is not for --script\n");
        return 2;
    }
    // Started only after the script has been read and parsed and the options checked, so those
    // mistakes are reported without a server. The runner below is destroyed before it.
    LocalServerBootstrap local;
    if (!StartLocalServer(local, args.contentDir)) return 1;
    Korvo::Game::MainViewController::OpenCalibrationOnStart(args.openCalibration);
    try {
        // The parsed script is moved into the runner and must not be used after this. Without
        // --clock the wall clock starts at 0, not at the -1 that marks the option as absent.
        ScriptRunner runner(std::move(*script), options, QUORLIN_ASSETS_DIR, std::cout, std::cerr,
                            args.clockMs >= 0 ? args.clockMs : 0);
        PushStartup::Install(AppPaths::DataDir(), PushStartup::Notifications::Recorded);
        return runner.Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorlin: %s\n", e.what());
        return 1;
    }
}

int RunHeadless(const FlowArguments& args) {
    std::vector<std::string> playArgs = args.playArgs;
    // Parse has consumed --headless, so it is added again for the play runner's parser. The text
    // after --beatmap is a placeholder and not a path: the chart comes with the stage, and Parse
    // has already refused a --beatmap given by the user.
    playArgs.insert(playArgs.end(), {"--headless", "--beatmap", "(the stage's)"});
    std::string error;
    const auto options = Quorlin::Play::ParsePlayOptions(playArgs, error);
    if (!options) {
        std::fprintf(stderr, "quorlin: %s\n", error.c_str());
        return 2;
    }
    // This branch comes before the input check because a script carries its own touches and needs
    // neither --autoplay nor --inputs.
    if (!args.script.empty()) return RunScript(args, *options);
    if (options->input == Quorlin::Play::PlayOptions::Input::None) {
        std::fprintf(stderr, "quorlin: --headless wants --autoplay or --inputs FILE\n");
        return 2;
    }
    // Stays empty unless --inputs was given; the flow receives it either way.
    std::vector<Quorlin::Play::InputEvent> inputs;
    if (options->input == Quorlin::Play::PlayOptions::Input::File) {
        std::ifstream in(options->inputsPath, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "quorlin: cannot read the inputs file %s\n", options->inputsPath.c_str());
            return 2;
        }
        std::ostringstream text;
        text << in.rdbuf();
        auto parsed = Quorlin::Play::ParsePlayInputs(text.str(), error);
        if (!parsed) {
            std::fprintf(stderr, "quorlin: %s\n", error.c_str());
            return 2;
        }
        inputs = std::move(*parsed);
    }

    LocalServerBootstrap local;
    // --ads says how the local server's own ad network serves this run.
    if (!StartLocalServer(local, args.contentDir, HouseAdServingFor(*options))) return 1;
    int status = 0;
    auto stage = ResolveStage(args.sid, status);
    // A null stage with status 0 goes on from here. Such a run can end at the main list, which is
    // reported below as exit status 2.
    if (status != 0) return status;

    try {
        HeadlessFlow flow(*options, QUORLIN_ASSETS_DIR, std::move(inputs));
        PushStartup::Install(AppPaths::DataDir(), PushStartup::Notifications::Recorded);
        flow.Begin(stage);
        const HeadlessFlow::Stop stop = flow.Run();
        const auto outcome = flow.Outcome();
        // Standard output carries results only, and messages go to standard error. With --json an
        // object is written for every ending except Stopped, so a failed load gives one as well;
        // the table is written only for a stage that was played.
        if (stop == HeadlessFlow::Stop::Stopped) {
            // nothing on standard output: the play did not end
        } else if (options->json)
            std::cout << flow.ToJson().dump() << "\n";
        else if (stop == HeadlessFlow::Stop::Played)
            std::cout << Quorlin::Play::HeadlessPlay::ToTable(outcome);
        switch (stop) {
        case HeadlessFlow::Stop::Played:
            return 0;
        case HeadlessFlow::Stop::RetryDialog:
            std::fprintf(stderr, "quorlin: the stage did not load: %s\n",
                         flow.RetryDialogText("Panel/Message").c_str());
            return 1;
        case HeadlessFlow::Stop::MainList:
            std::fprintf(stderr, "quorlin: the guide has been shown and no stage was asked for (--stage SID)\n");
            return 2;
        case HeadlessFlow::Stop::TimeLimit:
            std::fprintf(stderr, "quorlin: the stage was still loading or playing at the time limit\n");
            return 3;
        case HeadlessFlow::Stop::Stopped:
            // Asked for: a normal end, with nothing played to report.
            std::fprintf(stderr, "quorlin: stopped%s\n",
                         Quorlin::Play::QuitSignal::Raised() ? " by a signal" : " at the --quit-at moment");
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorlin: %s\n", e.what());
        return 1;
    }
    // Each case above returns, so only a stop value outside those listed gets here, and it counts
    // as a failure.
    return 1;
}

// The screenshot path, the server and the stage are dealt with in that order before the window
// opens, so a wrong path or stage id ends the run without showing one.
int RunInWindow(const FlowArguments& args) {
    if (!CheckScreenshotPath(args.screenshot)) return 1;
    LocalServerBootstrap local;
    if (!StartLocalServer(local, args.contentDir)) return 1;
    int status = 0;
    auto stage = ResolveStage(args.sid, status);
    if (status != 0) return status;
    try {
        Engine::Instance().SetAssetsRoot(QUORLIN_ASSETS_DIR);
        AssetCatalogue::Instance().SetRoot(QUORLIN_ASSETS_DIR);
        SdlBackend::Options options;
        options.softwareRenderer = args.software;
        // Before the game: the recording outlives the scenes that report to it.
        FlowReplay replay;
        // Declared after the server: the run's scenes, services and window end first.
        Quorlin::Play::GameLifetime<SdlBackend> game;
        SdlBackend& backend = game.Open(options);
        ReportAudioProblem(backend.AudioProblem());
        backend.SetLaneKeyPositions(Quorlin::Play::LaneKeyPositions(1080.0f));
        GameFlow::Prepare();
        // These start-up requests are made before Begin or Launch below starts the first scene.
        Korvo::Game::MainViewController::OpenSettingsOnStart(args.openSettings);
        Korvo::Game::SearchView::SearchOnStart(args.searchText);
        Korvo::Game::MainViewController::OpenCalibrationOnStart(args.openCalibration);
        // The callback holds replay by reference, which is why replay has to be declared before
        // the game. Each room is noted with the frame number at which it opened.
        GameFlow::AttachControllers([&replay](ComponentRef<Korvo::Game::GameStageController> controller) {
            replay.RoomOpened(controller, Platform::Time::FrameCount());
        });
        PushStartup::Install(AppPaths::DataDir(), PushStartup::Notifications::Desktop);
        if (stage)
            GameFlow::Begin(stage);
        else
            GameFlow::Launch();
        if (!args.drop.empty()) {
            // The file arrives as a desktop's drop would; the run ends once the song was added
            // or refused, with the toast's message on standard output.
            Korvo::Game::MyMusicDrop::Install(Platform::AppPaths::DataDir() / Korvo::Game::MyMusicStore::FolderName,
                                              [&backend](const Korvo::Game::MyMusicAddOutcome& outcome) {
                                                  std::printf("my music: %s\n", outcome.message.c_str());
                                                  std::fflush(stdout);
                                                  backend.RequestQuit();
                                              });
            if (!backend.PushFileDrop(args.drop)) std::fprintf(stderr, "quorlin: cannot drop %s\n", args.drop.c_str());
        }
        WindowLoopOptions loop;
        loop.frames = args.frames;
        loop.quitAt = args.quitAt;
        loop.pauseAtMs = args.pauseAtMs;
        RunWindowLoop(backend, loop);
        // The drop callback refers to the backend, so it is taken out while the backend still
        // exists.
        if (!args.drop.empty()) Korvo::Game::MyMusicDrop::Uninstall();
        // The report belongs to runs with a planned end, by frame count or by moment. --frames 0
        // counts as given, since only a negative value means absent.
        if (args.frames >= 0 || args.quitAt) PrintFrameReport(backend);
        std::string why;
        // The picture is saved after the loop but inside the try block, where the game object
        // still keeps the window open. A failed save turns an otherwise good run into exit status
        // 1.
        if (!args.screenshot.empty() && !backend.SaveScreenshot(args.screenshot, &why)) {
            std::fprintf(stderr, "quorlin: cannot save the screenshot: %s\n", why.c_str());
            return 1;
        }
    } catch (const NoDisplayError& e) {
        // This handler stands before the general one so that its message is printed as it is,
        // without the "cannot open the window" prefix.
        std::fprintf(stderr, "quorlin: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorlin: cannot open the window: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

// Bad arguments give 2 before a server or a window is started.
int RunFlow(int argc, char** argv, int command) {
    FlowArguments args;
    if (!Parse(argc, argv, command, args)) return 2;
    return args.headless ? RunHeadless(args) : RunInWindow(args);
}

} // namespace Quorlin::App
