#include "content/music/MetronomeClick.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace Korvo::Game {

namespace P = Quorlin::Platform;

P::AudioClipPtr MetronomeClick::Make(bool accent) {
    const int frames = static_cast<int>(kSeconds * kSampleRate);
    const double hz = accent ? 1760.0 : 1320.0;
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Full level at once (a click heard late would teach the player a wrong offset), then a
        // fast exponential decay; the last 5 ms fade to silence so the end does not pop.
        const double decay = std::exp(-t / 0.012);
        const double tail = std::min(1.0, (kSeconds - t) / 0.005);
        const double tone =
            std::sin(2.0 * std::numbers::pi * hz * t) + 0.3 * std::sin(2.0 * std::numbers::pi * 2.0 * hz * t);
        const double level = (accent ? 0.85 : 0.7) / 1.3;
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(32767.0 * level * decay * tail * tone));
    }
    return std::make_shared<const P::AudioClip>(std::move(samples), kSampleRate, 1,
                                                accent ? "metronome_accent" : "metronome_click");
}

} // namespace Korvo::Game
