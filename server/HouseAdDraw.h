#pragma once
// The fill/failure draw of the house-ad network: one uniform number per decision from a
// counter-based generator (splitmix64), so a seed gives the same answers on every machine and
// in every order of threads that take turns on it.
#include <cstdint>
#include <mutex>

namespace Quorlin::Server {

class HouseAdDraw {
public:
    enum class Outcome { Fail, NoFill, Fill };

    // seed 0: one from the system's random source.
    HouseAdDraw(uint64_t seed, double failRate, double fillRate);

    Outcome Next();

private:
    double Uniform(); // [0, 1)
    std::mutex _mutex;
    uint64_t _state;
    double _failRate;
    double _fillRate;
};

} // namespace Quorlin::Server
