#include "server/HouseAdDraw.h"

#include <algorithm>
#include <random>

namespace Quorlin::Server {

namespace {
double Clamp01(double v) {
    return v >= 0.0 && v <= 1.0 ? v : (v > 1.0 ? 1.0 : 0.0); // NaN counts as 0
}
} // namespace

HouseAdDraw::HouseAdDraw(uint64_t seed, double failRate, double fillRate)
    : _state(seed != 0 ? seed : (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}()),
      _failRate(Clamp01(failRate)), _fillRate(Clamp01(fillRate)) {}

double HouseAdDraw::Uniform() {
    uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

HouseAdDraw::Outcome HouseAdDraw::Next() {
    std::lock_guard lock(_mutex);
    // Both numbers are drawn every time, so the fill of request n does not depend on whether an
    // earlier request failed.
    const double fail = Uniform();
    const double fill = Uniform();
    if (fail < _failRate) return Outcome::Fail;
    return fill < _fillRate ? Outcome::Fill : Outcome::NoFill;
}

} // namespace Quorlin::Server
