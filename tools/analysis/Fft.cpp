/*
 * Transforms a signal by reordering its values and then combining them in stages of doubling
 * length. The constructor builds the order table and the stage factors, and the transform only
 * reads them, so one object serves any number of calls.
 */
#include "tools/analysis/Fft.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace Quorlin::Analysis {

Fft::Fft(std::size_t size) : _size(size) {
    // A power of two has a single bit set, so clearing its lowest bit leaves zero.
    if (size < 2 || (size & (size - 1)) != 0) {
        throw std::invalid_argument("FFT size must be a power of two");
    }
    std::size_t bits = 0;
    while ((std::size_t{1} << bits) < size)
        ++bits;
    _reversed.resize(size);
    // Mirrors the low bits of each index: for size 8, 1 (001) maps to 4 (100).
    for (std::size_t i = 0; i < size; ++i) {
        std::size_t r = 0;
        for (std::size_t b = 0; b < bits; ++b) {
            if (i & (std::size_t{1} << b)) r |= std::size_t{1} << (bits - 1 - b);
        }
        _reversed[i] = r;
    }
    for (std::size_t len = 2; len <= size; len <<= 1) {
        for (std::size_t k = 0; k < len / 2; ++k) {
            const double angle = -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(len);
            _cos.push_back(static_cast<float>(std::cos(angle)));
            _sin.push_back(static_cast<float>(std::sin(angle)));
        }
    }
}

void Fft::Forward(float* re, float* im) const {
    for (std::size_t i = 0; i < _size; ++i) {
        const std::size_t r = _reversed[i];
        // Each pair is swapped once, from its lower index; swapping from both sides would undo it.
        if (i < r) {
            std::swap(re[i], re[r]);
            std::swap(im[i], im[r]);
        }
    }
    std::size_t offset = 0;
    for (std::size_t len = 2; len <= _size; len <<= 1) {
        const std::size_t half = len / 2;
        const float* wc = _cos.data() + offset;
        const float* ws = _sin.data() + offset;
        for (std::size_t start = 0; start < _size; start += len) {
            float* ar = re + start;
            float* ai = im + start;
            float* br = ar + half;
            float* bi = ai + half;
            for (std::size_t k = 0; k < half; ++k) {
                // The product goes to temporaries because both outputs need the old values of both
                // halves.
                const float tr = wc[k] * br[k] - ws[k] * bi[k];
                const float ti = wc[k] * bi[k] + ws[k] * br[k];
                br[k] = ar[k] - tr;
                bi[k] = ai[k] - ti;
                ar[k] += tr;
                ai[k] += ti;
            }
        }
        // Skips this stage's factors: for size 8 the stages start at 0, 1 and 3.
        offset += half;
    }
}

} // namespace Quorlin::Analysis
