#pragma once
// The command line of quorlin-server.
#include "server/GameServer.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Quorlin::Server {

struct ServerOptions {
    GameServerConfig config;
    bool help = false;
    std::string error; // non-empty: the command line is wrong

    // args without the program name. `env` reads an environment variable (empty when unset);
    // the command line wins over the environment.
    static ServerOptions Parse(const std::vector<std::string>& args,
                               const std::function<std::string(const char*)>& env);

    static std::string Usage();
    // $XDG_DATA_HOME, else ~/.local/share, else the temporary directory, + quorlin-server/.
    static std::string DefaultDatabasePath(const std::function<std::string(const char*)>& env);
};

} // namespace Quorlin::Server
