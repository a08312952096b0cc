#pragma once
// `quorlin play --ads fill|none|fail`: the advertisements come from the game's own server, so
// before the play the service hooks are installed, the local server is started (unless an API
// host is configured) with its ad network serving as --ads says, and the device has an id for
// the ad requests. Without --ads a play stays self-contained: no services, no server.
#include <string>
#include <vector>

#include "app/bootstrap/LocalServerBootstrap.h"

namespace Quorlin::App {

class PlayServer {
public:
    // Whether `args` (after "play") name --ads.
    static bool Wanted(const std::vector<std::string>& args);
    // False with the reason on standard error. Call it with the data folder prepared.
    bool Start(const std::vector<std::string>& args);

private:
    LocalServerBootstrap _local;
};

} // namespace Quorlin::App
