#pragma once
// The synthesiser's own random numbers. std:: distributions are free to change their output
// between library versions, so every draw here is plain integer arithmetic that gives the same
// sequence on every machine and compiler.
#include <cstdint>

namespace Quorlin::Synth {

class SynthRandom {
public:
    explicit SynthRandom(uint64_t seed);

    // A generator for one purpose (melody, drums, chart, ...), so that adding draws to one part
    // does not shift the numbers every other part sees.
    SynthRandom Fork(uint64_t salt) const;

    uint64_t NextU64();
    uint32_t NextU32() { return static_cast<uint32_t>(NextU64() >> 32); }
    // Uniform integer in [lo, hi] (inclusive); lo when hi < lo.
    int Range(int lo, int hi);
    // Uniform in [0, 1), from the top 53 bits: exact, so the same on every machine.
    double Unit();
    // True with the given probability.
    bool Chance(double probability) { return Unit() < probability; }

private:
    uint64_t _state;
};

} // namespace Quorlin::Synth
