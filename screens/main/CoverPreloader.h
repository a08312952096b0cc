#pragma once
// Warms the web cache with the covers of the songs further down the list, one download at a
// time, so they show at once when their rows scroll in. The first four songs are left to their
// rows (they are on screen from the start). Stepped by its owner once per frame, so nothing runs
// after the owner is gone; dropping the preloader cancels the download in flight.
#include <cstddef>
#include <string>
#include <vector>

#include "content/local/StoragedSpritesManager.h"

namespace Korvo::Game {

// A cover address and the song it belongs to.
struct LoadURLInfos {
    std::string URL;
    std::string Aid;
};

class CoverPreloader {
public:
    static constexpr size_t kFirstPreloaded = 4;

    // Starts over with `infos` (nothing happens for 4 entries or fewer).
    void Start(std::vector<LoadURLInfos> infos);
    // One frame: when no download is in flight, waits a frame, then starts the next entry's.
    void Step();
    void Stop();

    bool Running() const { return _next < _infos.size() || _current != nullptr; }
    // Entries handed to the web cache so far, in order (tests).
    const std::vector<std::string>& Started() const { return _started; }

private:
    std::vector<LoadURLInfos> _infos;
    size_t _next = 0;
    bool _waited = false;
    StoragedSpritesManager::Texture2DRequest _current;
    std::vector<std::string> _started;
};

} // namespace Korvo::Game
