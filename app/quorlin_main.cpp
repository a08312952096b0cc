// quorlin: the game client. Each sub-command lives in app/commands/; this file only dispatches.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/Version.h"
#include "app/bootstrap/ServiceSetup.h"
#include "app/commands/FlowCommand.h"
#include "app/commands/StagesCommand.h"
#include "app/commands/WindowCommand.h"
#include "app/play/PlayCommand.h"
#include "platform/core/AppPaths.h"

namespace {

using namespace Quorlin::Platform;

void PrintHelp() {
    std::printf(
        "quorlin %s - a four-lane rhythm game\n"
        "\n"
        "usage: quorlin [--help] [--version] [--data-dir DIR]\n"
        "               [--window [--frames N] [--screenshot FILE] [--software] [--content DIR]]\n"
        "               [stages [--content DIR]]\n"
        "               [--stage SID | --start] [--frames N] [--screenshot FILE] [--software] [--content DIR]\n"
        "       quorlin --headless [--stage SID] (--autoplay | --inputs FILE) [--fps N] [--ads none|fill]\n"
        "               [--revive accept|decline] [--json] [--content DIR]\n"
        "       quorlin play [--headless] (--beatmap FILE | --tutorial) [--music FILE.mp3] [--hp N] [--sid S]\n"
        "                    [--aid A] [--fps N] [--autoplay | --inputs FILE] [--ads none|fill]\n"
        "                    [--revive accept|decline] [--json]\n"
        "                    [--frames N] [--screenshot FILE] [--software] [--pause-at MS]  (window only)\n"
        "\n"
        "  --help      show this text\n"
        "  --version   print the version\n"
        "  --data-dir DIR  keep settings, the cache and the local server's database in DIR\n"
        "  stages      list the stages of the API host (sid, aid, title, artist, difficulty, locked)\n"
        "  --stage SID play that stage through the loading scene in the window\n"
        "  --start     start as the game does: the guide when it has not been shown, else the main list\n"
        "  --headless  the same flow without a window on virtual time; prints the play's result\n"
        "              (--json: that of `play --json` plus \"progress_shown\", the loading percents)\n"
        "  --window    open the desktop window (the play room scene when it exists, else a test\n"
        "              scene); F11 fullscreen, F3 frame times, D F J K lanes, Escape pause\n"
        "    --frames N         close after N frames\n"
        "    --screenshot FILE  save the last frame as a PNG on closing\n"
        "    --software         use the software renderer\n"
        "    --toast KEY        show the toast of a localized text (a developer aid)\n"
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
    const std::string name = argv[command];
    if (name == "--window") return Quorlin::App::RunWindow(argc, argv, command);
    if (name == "stages" || name == "--catalogue") return Quorlin::App::RunStages(argc, argv, command);
    if (name == "--stage" || name == "--start" || name == "--headless") return Quorlin::App::RunFlow(argc, argv, command);
    if (std::strcmp(argv[command], "--version") == 0) {
        std::printf("quorlin %s\n", QUORLIN_VERSION);
        return 0;
    }
    std::fprintf(stderr, "quorlin: unknown argument '%s' (see --help)\n", argv[command]);
    return 2;
}
