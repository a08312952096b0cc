/*
 * Generates random numbers from four words of state that SplitMix fills from one seed. Value and
 * both Range forms draw through NextU64, which takes the lock for one step at a time, so threads
 * sharing a generator also share its sequence.
 */
#include "platform/core/Random.h"

#include <random>

namespace Quorlin::Platform {
namespace {

// Advances x in place, so repeated calls give successive words. Seed uses that to keep the state
// from being all zero, where the generator would stay stuck.
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// k must be 1 to 63, since a shift by 64 is undefined.
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

} // namespace

Random& Random::Shared() {
    static Random shared([] {
        std::random_device device;
        return (static_cast<uint64_t>(device()) << 32) ^ device();
    }());
    return shared;
}

Random::Random(uint64_t seed) { Seed(seed); }

void Random::Seed(uint64_t seed) {
    std::lock_guard lock(_mutex);
    for (auto& s : _state) s = SplitMix(seed);
}

// xoshiro256**
uint64_t Random::NextU64() {
    std::lock_guard lock(_mutex);
    const uint64_t result = Rotl(_state[1] * 5, 7) * 9;
    // Saved now because _state[1] changes before t is used.
    const uint64_t t = _state[1] << 17;
    _state[2] ^= _state[0];
    _state[3] ^= _state[1];
    _state[1] ^= _state[2];
    _state[0] ^= _state[3];
    _state[2] ^= t;
    _state[3] = Rotl(_state[3], 45);
    return result;
}

int Random::Range(int min, int max) {
    // An empty range returns without drawing, so it does not advance the sequence.
    if (max <= min) return min;
    // Widened first because max - min can overflow an int. Range(1, 7) has a span of 6 and returns
    // min plus a remainder of 0 to 5.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    // Rejection keeps every value equally likely.
    const uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    uint64_t r;
    do {
        r = NextU64();
    } while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r % span));
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 steps: 0 and 1 are both reachable, as the contract says.
    const uint32_t bits = static_cast<uint32_t>(NextU64() >> 40);
    return static_cast<float>(bits) / 16777215.0f;
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

} // namespace Quorlin::Platform
