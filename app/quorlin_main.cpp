// quorlin: the game client. Each sub-command lives in app/commands/; this file only sorts the
// global options from the command and dispatches.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/Version.h"
#include "app/bootstrap/ServiceSetup.h"
#include "app/commands/CommandHelp.h"
#include "app/commands/CommandSupport.h"
#include "app/commands/DeepLinkInbox.h"
#include "app/commands/FlowCommand.h"
#include "app/commands/MyMusicCommand.h"
#include "app/commands/PlayServer.h"
#include "app/commands/StagesCommand.h"
#include "app/commands/WindowCommand.h"
#include "app/play/PlayCommand.h"
#include "app/play/QuitSignal.h"
#include "app/play/ReplayCommand.h"
#include "platform/core/AppLinks.h"
#include "platform/core/AppPaths.h"
#include "services/NetSettings.h"

namespace {

// The options that mean the same for every command, wherever they stand; the rest in order.
struct GlobalArguments {
    bool help = false;
    bool version = false;
    bool dataDirGiven = false;
    std::string dataDir;
    std::string apiHost; // for this run only; empty: the stored setting, else the game's own server
    std::vector<std::string> rest;
};

bool IsCommandWord(const std::string& a) {
    return a == "play" || a == "replay" || a == "stages" || a == "--catalogue" || a == "--window" || a == "--stage" ||
           a == "--start" || a == "--headless" || a == "add" || a == "my-music" || a == "open" || a == "calibrate";
}

// Options of the commands that take a value: a value such as "--help" after them is the value,
// not the global option.
bool TakesValue(const std::string& a) {
    return a == "--stage" || a == "--content" || a == "--frames" || a == "--screenshot" || a == "--toast" ||
           a == "--inputs" || a == "--beatmap" || a == "--music" || a == "--hp" || a == "--sid" || a == "--aid" ||
           a == "--fps" || a == "--ads" || a == "--revive" || a == "--pause-at" || a == "--quit-at" || a == "--title" ||
           a == "--artist" || a == "--script" || a == "--clock" || a == "--input-offset";
}

bool ParseGlobal(int argc, char** argv, GlobalArguments& g) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            g.help = true;
        } else if (a == "--version") {
            g.version = true;
        } else if (a == "--data-dir") {
            if (!Quorlin::App::TakeValue(argc, argv, i, g.dataDir)) return false;
            g.dataDirGiven = true;
        } else if (a.rfind("--data-dir=", 0) == 0) {
            g.dataDir = a.substr(11);
            g.dataDirGiven = true;
        } else if (a == "--api-host") {
            if (!Quorlin::App::TakeValue(argc, argv, i, g.apiHost)) return false;
            if (g.apiHost.rfind("http://", 0) != 0 && g.apiHost.rfind("https://", 0) != 0) {
                std::fprintf(stderr, "quorlin: --api-host needs an http:// or https:// address\n");
                return false;
            }
        } else {
            g.rest.push_back(a);
            if (TakesValue(a) && i + 1 < argc) g.rest.push_back(argv[++i]);
        }
    }
    if (g.dataDirGiven && g.dataDir.empty()) {
        std::fprintf(stderr, "quorlin: --data-dir needs a folder\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // First of all: a SIGINT or SIGTERM from here on ends the run through the orderly shutdown.
    Quorlin::Play::QuitSignal::Install();
    using namespace Quorlin::App;

    GlobalArguments g;
    if (!ParseGlobal(argc, argv, g)) return 2;
    const std::string command = g.rest.empty() ? std::string() : g.rest.front();
    if (g.help) {
        PrintHelp(HelpTopicFor(command));
        return 0;
    }
    if (g.version) {
        std::printf("quorlin %s\n", QUORLIN_VERSION);
        return 0;
    }
    if (g.rest.empty()) {
        PrintHelp(HelpTopic::General);
        return 0;
    }
    if (!IsCommandWord(command)) {
        std::fprintf(stderr, "quorlin: unknown argument '%s' (see --help)\n", command.c_str());
        return 2;
    }
    // A play is self-contained: no services, no server; the data folder only when one is given
    // (the window reads its key settings there). With --ads its advertisements come from the
    // game's server (PlayServer).
    if (command == "play") {
        const std::vector<std::string> playArgs(g.rest.begin() + 1, g.rest.end());
        const bool withServer = PlayServer::Wanted(playArgs);
        if ((g.dataDirGiven || withServer) && !PrepareDataDir(g.dataDir)) return 1;
        // Declared before the play: the play's scenes and services end before the server.
        PlayServer server;
        if (withServer && !server.Start(playArgs)) return 1;
        // With a data folder the play's replay is kept there too.
        return Quorlin::Play::RunPlayCommand(playArgs, QUORLIN_ASSETS_DIR, std::cout, std::cerr,
                                             g.dataDirGiven ? Quorlin::Platform::AppPaths::DataDir() / "replays"
                                                            : std::filesystem::path{});
    }
    if (command == "replay") {
        if (g.dataDirGiven && !PrepareDataDir(g.dataDir)) return 1;
        return Quorlin::Play::RunReplayCommand(std::vector<std::string>(g.rest.begin() + 1, g.rest.end()),
                                               QUORLIN_ASSETS_DIR, std::cout, std::cerr);
    }
    if (!PrepareDataDir(g.dataDir)) return 1;
    // A server named on the command line stands for this run in place of the stored one.
    if (!g.apiHost.empty())
        Quorlin::App::ServiceSetup::SetRunSetting(Korvo::Utility::NetSettings::kApiHostKey, g.apiHost);
    // The player's own songs are kept and played on the device alone: no services either.
    if (command == "add" || command == "my-music") {
        std::vector<char*> words;
        words.push_back(argv[0]);
        for (auto& a : g.rest)
            words.push_back(a.data());
        words.push_back(nullptr);
        const int count = static_cast<int>(words.size()) - 1;
        return command == "add" ? RunAdd(count, words.data(), 1)
                                : RunMyMusic(count, words.data(), 1, QUORLIN_ASSETS_DIR);
    }
    // Hands the link to the game running on this data folder; with none running, the game
    // starts with it as its launch link (the main list opens it). Options after the link are
    // the start's (`--headless --script FILE`, `--frames N` ...).
    if (command == "open") {
        const std::vector<std::string> link(g.rest.begin() + 1, g.rest.begin() + std::min<size_t>(g.rest.size(), 2));
        const int sent = RunOpen(link, Quorlin::Platform::AppPaths::DataDir(), std::cout, std::cerr);
        if (sent != kOpenNoGame) return sent;
        Quorlin::Platform::AppLinks::SetLaunchURL(link.front());
        g.rest.erase(g.rest.begin(), g.rest.begin() + 2);
        g.rest.insert(g.rest.begin(), "--start");
    }
    ServiceSetup::Install();

    // The commands read argv-style arguments, the command word at index 1.
    std::vector<char*> args;
    args.push_back(argv[0]);
    for (auto& a : g.rest)
        args.push_back(a.data());
    args.push_back(nullptr);
    const int n = static_cast<int>(args.size()) - 1;
    if (command == "--window") return RunWindow(n, args.data(), 1);
    if (command == "stages" || command == "--catalogue") return RunStages(n, args.data(), 1);
    return RunFlow(n, args.data(), 1);
}
