#pragma once
// What `--ads fill|none|fail` asks of the game's own server: its house-ad network fills every
// request, none, or fails every one, with the runner's short countdown and a fixed seed.
#include "app/play/PlayOptions.h"
#include "server/HouseAdSettings.h"

namespace Quorlin::App {

Server::HouseAdSettings HouseAdServingFor(const Quorlin::Play::PlayOptions& options);

} // namespace Quorlin::App
