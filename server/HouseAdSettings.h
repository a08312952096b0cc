#pragma once
// How the server's own ad network serves: the share of ad requests that fail and of those left
// that are filled, the seed of the draw, the countdown a display must reach before a reward
// counts, and the caps on what one device may ask for.
#include <cstddef>
#include <cstdint>

namespace Quorlin::Server {

struct HouseAdSettings {
    // Each request first fails with this probability (the network's failure, HTTP 503), else is
    // filled with `fillRate` (else "no fill"). Both within [0, 1].
    double failRate = 0.0;
    double fillRate = 1.0;
    // 0: a seed from the system's random source. Any other value makes the sequence of answers
    // the same on every run (tests, the game's runner).
    uint64_t seed = 0;
    // A rewarded display must have been shown this long before its reward is accepted.
    int64_t countdownMs = 5000;
    // The JSON bodies of the three endpoints are a few ids; anything larger is refused (413).
    std::size_t maxBodyBytes = 2048;
    // Ad requests one device may make per UTC day (429 beyond).
    int64_t maxRequestsPerDevicePerDay = 2000;
};

} // namespace Quorlin::Server
