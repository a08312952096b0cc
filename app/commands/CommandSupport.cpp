#include "app/commands/CommandSupport.h"

#include <cstdio>

#include "playroom/rules/LaneZones.h"
#include "server/GameServer.h"

namespace Quorlin::App {

using Quorlin::Platform::Vec2;

bool IsDataDirArgument(int argc, char** argv, int& i) {
    const std::string a = argv[i];
    if (a.rfind("--data-dir=", 0) == 0) return true;
    if (a == "--data-dir" && i + 1 < argc) {
        ++i;
        return true;
    }
    return false;
}

bool StartLocalServer(LocalServerBootstrap& local, const std::string& contentDir) {
    try {
        LocalServerOptions options;
        options.contentDir = contentDir;
        local.StartIfNeeded(options);
        return true;
    } catch (const Quorlin::Server::GameServerError& e) {
        std::fprintf(stderr, "quorlin: cannot start the game server: %s\n", e.what());
        return false;
    }
}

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

} // namespace Quorlin::App
