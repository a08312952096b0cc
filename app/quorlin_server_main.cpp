// quorlin-server: the game's API host and content store. The work is in server/ (GameServer),
// so the game and the tests run the same server in-process.
#include "server/GameServer.h"
#include "server/PushCommand.h"
#include "server/ServerOptions.h"
#include "server/storage/DatabaseTarget.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <pthread.h>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using Quorlin::Server::ServerOptions;
    const std::vector<std::string> args(argv + 1, argv + argc);
    auto env = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v != nullptr ? v : "");
    };
    if (!args.empty() && args[0] == "push")
        return Quorlin::Server::PushCommand::Run({args.begin() + 1, args.end()}, env, std::cout, std::cerr);
    ServerOptions options = ServerOptions::Parse(args, env);
    if (options.help) {
        std::cout << ServerOptions::Usage();
        return 0;
    }
    if (!options.error.empty()) {
        std::cerr << "quorlin-server: " << options.error << "\n\n" << ServerOptions::Usage();
        return 2;
    }

    // The signals are taken by sigwait below; blocked before any thread exists, so no server
    // thread is ever interrupted by them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::mutex outputMutex;
    options.config.requestLog = [&outputMutex](const std::string& line) {
        std::lock_guard lock(outputMutex);
        std::cout << line << std::endl;
    };

    const std::string& db = options.config.databasePath;
    if (!Quorlin::Server::DatabaseTarget::IsPostgres(db)) {
        std::error_code ec;
        const std::filesystem::path dbDir = std::filesystem::path(db).parent_path();
        if (!dbDir.empty()) std::filesystem::create_directories(dbDir, ec);
    }

    Quorlin::Server::GameServer server;
    try {
        server.Start(options.config);
    } catch (const std::exception& e) {
        std::cerr << "quorlin-server: " << e.what() << "\n";
        return 1;
    }
    {
        std::lock_guard lock(outputMutex);
        std::cout << "listening on " << server.BaseUrl() << std::endl;
        // The password of a connection URI never reaches the log.
        std::cout << "database " << Quorlin::Server::DatabaseTarget::Masked(db) << std::endl;
    }

    int received = 0;
    sigwait(&stopSignals, &received);
    {
        std::lock_guard lock(outputMutex);
        std::cout << "stopping (" << (received == SIGINT ? "SIGINT" : "SIGTERM") << ")" << std::endl;
    }
    server.Stop();
    return 0;
}
