#pragma once
// Pieces every sub-command of `quorlin` shares.
#include <array>
#include <string>

#include "app/bootstrap/LocalServerBootstrap.h"
#include "platform/engine/EngineMath.h"

namespace Quorlin::App {

// AppPaths::Init reads these; the sub-commands skip them.
bool IsDataDirArgument(int argc, char** argv, int& i);

// Starts the in-process server when no API host is configured; false (with the reason on
// standard error) when it cannot start.
bool StartLocalServer(LocalServerBootstrap& local, const std::string& contentDir);

// The lane keys' fingers sit at the centres of the lanes' touch zones.
std::array<Quorlin::Platform::Vec2, 4> LaneKeyCentres();

} // namespace Quorlin::App
