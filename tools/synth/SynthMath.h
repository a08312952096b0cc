#pragma once
// Arithmetic the synthesiser may use. The C library's sin/exp/pow may differ in the last bit
// between versions and machines, which would change the rendered bytes, so the few functions
// the voices need are built here from +, -, * and / only (which IEEE 754 rounds identically
// everywhere).
#include <cmath>
#include <cstdint>

namespace Quorlin::Synth::SynthMath {

inline constexpr double Pi = 3.14159265358979323846;

// Fractional part in [0, 1). floor is exact, so this is deterministic.
inline double Wrap01(double x) {
    return x - std::floor(x);
}

// sin(2*pi*phase) for any phase; a Taylor series on a quarter wave, error below 1e-9.
inline double SinTurns(double phase) {
    double t = Wrap01(phase + 0.5) - 0.5; // [-0.5, 0.5)
    if (t > 0.25) {
        t = 0.5 - t;
    } else if (t < -0.25) {
        t = -0.5 - t;
    }
    const double x = 2.0 * Pi * t;
    const double x2 = x * x;
    // Horner form up to x^13.
    double s = 1.0 / 6227020800.0;
    s = s * -x2 + 1.0 / 39916800.0;
    s = s * -x2 + 1.0 / 362880.0;
    s = s * -x2 + 1.0 / 5040.0;
    s = s * -x2 + 1.0 / 120.0;
    s = s * -x2 + 1.0 / 6.0;
    s = s * -x2 + 1.0;
    return x * s;
}

// sin(2*pi*phase) from a table filled by SinTurns, linearly interpolated: about twenty times
// cheaper for the oscillators, and exact to reproduce because the table is.
inline double TableSinTurns(double phase) {
    static constexpr int Size = 4096;
    static const auto Table = [] {
        struct T {
            double v[Size + 1];
        } t{};
        for (int i = 0; i <= Size; ++i) {
            t.v[i] = SinTurns(static_cast<double>(i) / Size);
        }
        return t;
    }();
    const double x = Wrap01(phase) * Size;
    const int i = static_cast<int>(x);
    const double frac = x - i;
    return Table.v[i] + (Table.v[i + 1] - Table.v[i]) * frac;
}

// 2^(semitones/12) for integer semitones: exact constants for one octave, then powers of two.
inline double SemitoneRatio(int semitones) {
    static constexpr double Octave[12] = {
        1.0,
        1.0594630943592953,
        1.1224620483093730,
        1.1892071150027210,
        1.2599210498948732,
        1.3348398541700344,
        1.4142135623730951,
        1.4983070768766815,
        1.5874010519681994,
        1.6817928305074290,
        1.7817974362806785,
        1.8877486253633868,
    };
    int octaves = semitones >= 0 ? semitones / 12 : -((11 - semitones) / 12);
    const int rest = semitones - octaves * 12;
    double ratio = Octave[rest];
    for (; octaves > 0; --octaves) {
        ratio *= 2.0;
    }
    for (; octaves < 0; ++octaves) {
        ratio *= 0.5;
    }
    return ratio;
}

// Frequency of a MIDI note number (A4 = 69 = 440 Hz).
inline double MidiToHz(int note) {
    return 440.0 * SemitoneRatio(note - 69);
}

// Per-sample multiplier of an exponential decay with time constant tau seconds: the first
// two terms of exp(-1/(tau*rate)), close enough for envelopes and exact to reproduce.
inline double DecayPerSample(double tauSeconds, double sampleRate) {
    const double k = 1.0 / (tauSeconds * sampleRate);
    return k >= 1.0 ? 0.0 : 1.0 - k + 0.5 * k * k;
}

// Smooth saturation (a rational tanh): odd, monotonic on [-3, 3], clamps to +-1 beyond.
inline double SoftClip(double x) {
    if (x >= 3.0) {
        return 1.0;
    }
    if (x <= -3.0) {
        return -1.0;
    }
    const double x2 = x * x;
    return x * (27.0 + x2) / (27.0 + 9.0 * x2);
}

// One-pole low-pass coefficient for a cutoff in Hz.
inline double OnePoleCoefficient(double cutoffHz, double sampleRate) {
    const double w = 2.0 * Pi * cutoffHz / sampleRate;
    return w / (1.0 + w);
}

// Round to the nearest integer, halves away from zero, independent of the FPU rounding mode.
inline int64_t RoundToInt(double x) {
    return static_cast<int64_t>(x >= 0.0 ? std::floor(x + 0.5) : -std::floor(-x + 0.5));
}

} // namespace Quorlin::Synth::SynthMath
