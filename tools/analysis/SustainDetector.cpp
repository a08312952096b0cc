/*
 * Gives each onset a pitch and a length by finding the loudest low-frequency bin just after the
 * attack and following it until it fades or another pitch takes over. A first pass finds the
 * partials of all onsets, because the second pass looks ahead at later ones to decide where a note
 * ends. Onsets must be ascending; those without a clear partial keep the default note.
 */
#include "tools/analysis/SustainDetector.h"

#include <algorithm>
#include <cmath>

namespace Quorlin::Analysis {
namespace {

// The transient of an attack smears every bin; the partial is read a little later.
constexpr std::size_t SettleFrames = 2;
// A ratio of magnitudes, not of power: 10 to the power of -10/20.
constexpr float FadeRatio = 0.316f; // -10 dB

struct Partial {
    std::size_t bin = 0;
    float level = 0;
    bool tonal = false;
};

// Takes the neighbouring bins too, so a slight waver in pitch does not read as a fade.
float LevelNear(const float* frame, std::size_t bins, std::size_t bin) {
    float level = frame[bin];
    if (bin > 0) level = std::max(level, frame[bin - 1]);
    if (bin + 1 < bins) level = std::max(level, frame[bin + 1]);
    return level;
}

Partial StrongestPartial(const FrameFeatures& f, std::size_t frame, std::size_t firstBin) {
    Partial p;
    // An empty range yields a partial that is not tonal, and the mean below never divides by zero.
    if (frame >= f.Frames() || firstBin >= f.tonalBins) return p;
    const float* mags = f.TonalFrame(frame);
    double sum = 0;
    for (std::size_t k = firstBin; k < f.tonalBins; ++k) {
        sum += mags[k];
        // Strictly greater, so the lowest of equally strong bins wins.
        if (mags[k] > p.level) {
            p.level = mags[k];
            p.bin = k;
        }
    }
    const double mean = sum / static_cast<double>(f.tonalBins - firstBin);
    // A partial worth following stands well above the band around it (noise and drums do not).
    p.tonal = p.level > 0 && p.level > 6.0 * mean;
    return p;
}

} // namespace

std::vector<SustainedNote> SustainDetector::Measure(const FrameFeatures& f, const std::vector<std::size_t>& onsets) {
    std::vector<SustainedNote> notes(onsets.size());
    if (f.Frames() == 0 || f.tonalBins == 0) return notes;
    const std::size_t firstBin = static_cast<std::size_t>(std::ceil(MinPartialHz / f.binHz));
    std::vector<Partial> partials(onsets.size());
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        // An onset in the last frames reads the final frame instead of running past the end.
        partials[i] = StrongestPartial(f, std::min(f.Frames() - 1, onsets[i] + SettleFrames), firstBin);
    }
    const std::size_t maxFrames = static_cast<std::size_t>(MaxSustainMs * f.frameRate / 1000.0);
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        const Partial& p = partials[i];
        if (!p.tonal) continue;
        const double hz = static_cast<double>(p.bin) * f.binHz;
        // The nearest semitone, with 440 Hz as note 69: bin 20 at 21.53 Hz per bin is 430.6 Hz, or
        // 68.6, which rounds to 69.
        notes[i].pitch = static_cast<int>(std::lround(69.0 + 12.0 * std::log2(hz / 440.0)));
        // The next onset that starts another pitch ends this note.
        std::size_t limit = std::min(f.Frames(), onsets[i] + maxFrames);
        for (std::size_t j = i + 1; j < onsets.size() && onsets[j] < limit; ++j) {
            const std::size_t other = partials[j].bin;
            // A neighbouring bin counts as the same pitch: for bin 20, a later partial at 19 to 21
            // lets the note ring on, while 18 or 22 ends it. Adding 1 on either side avoids an
            // unsigned wrap at bin 0.
            if (partials[j].tonal && (other + 1 < p.bin || other > p.bin + 1)) {
                limit = onsets[j];
                break;
            }
        }
        // The fade test starts where the level was read, so the attack frames count as sounding.
        std::size_t end = std::min(limit, onsets[i] + SettleFrames);
        while (end < limit && LevelNear(f.TonalFrame(end), f.tonalBins, p.bin) >= FadeRatio * p.level)
            ++end;
        // Measured from the onset itself: 43 frames at 86 frames per second is 500 ms.
        notes[i].durationMs = static_cast<double>(end - onsets[i]) * 1000.0 / f.frameRate;
    }
    return notes;
}

} // namespace Quorlin::Analysis
