/*
 * Draws numbers by stepping a counter by a fixed odd constant and scrambling it with Mix. Fork
 * reads the state without advancing it, so its result depends on the draws made before it.
 */
#include "tools/synth/SynthRandom.h"

namespace Quorlin::Synth {

namespace {
// splitmix64: tiny, fast, every seed (zero included) gives a full-quality stream.
uint64_t Mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}
} // namespace

SynthRandom::SynthRandom(uint64_t seed) : _state(Mix(seed ^ 0x5155524C494E5359ULL)) {}

SynthRandom SynthRandom::Fork(uint64_t salt) const {
    return SynthRandom(Mix(_state + 0x9E3779B97F4A7C15ULL * (salt + 1)));
}

uint64_t SynthRandom::NextU64() {
    _state += 0x9E3779B97F4A7C15ULL;
    return Mix(_state);
}

int SynthRandom::Range(int lo, int hi) {
    if (hi <= lo) {
        return lo;
    }
    // Widening to 64 bits first keeps hi - lo from overflowing int; 0 to 3 gives span 4.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    return static_cast<int>(lo + static_cast<int64_t>(NextU64() % span));
}

double SynthRandom::Unit() {
    return static_cast<double>(NextU64() >> 11) * (1.0 / 9007199254740992.0);
}

} // namespace Quorlin::Synth
