#pragma once
// Seedable pseudo-random numbers. The same seed gives the same sequence on every platform and
// standard library (the generator and the mappings are our own), which headless runs rely on.
#include <cstdint>
#include <mutex>

namespace Quorlin::Platform {

class Random {
public:
    // The process-wide generator, seeded from the OS unless a backend seeds it.
    static Random& Shared();

    explicit Random(uint64_t seed);
    void Seed(uint64_t seed);

    // An integer in [min, max) (max excluded); min when the range is empty.
    int Range(int min, int max);
    // A float in [min, max] (both included).
    float Range(float min, float max);
    // A float in [0, 1] (both included).
    float Value();
    uint64_t NextU64();

private:
    std::mutex _mutex;
    uint64_t _state[4];
};

} // namespace Quorlin::Platform
