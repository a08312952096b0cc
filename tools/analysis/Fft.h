#pragma once
// An in-place radix-2 complex FFT of one fixed size, with its bit-reversal table and twiddles
// computed once (laid out stage by stage, so every butterfly reads them in order), so the
// analysis can transform tens of thousands of frames of a song without allocating per frame.
// Real and imaginary parts are separate arrays: the butterflies then vectorise.
#include <cstddef>
#include <vector>

namespace Quorlin::Analysis {

class Fft {
public:
    // size must be a power of two, at least 2; throws std::invalid_argument otherwise.
    explicit Fft(std::size_t size);

    std::size_t Size() const { return _size; }
    // Forward transform of (re, im), Size() values each, in place.
    void Forward(float* re, float* im) const;

private:
    std::size_t _size;
    std::vector<std::size_t> _reversed;
    std::vector<float> _cos, _sin; // stage after stage: half of each stage's length
};

} // namespace Quorlin::Analysis
