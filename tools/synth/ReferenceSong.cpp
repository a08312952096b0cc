/*
 * Renders a test song together with its true beat and onset times. The composed score is warped
 * for the tempo change first, and the audio, the onsets and the beat grid are all derived through
 * that same warp, so truth and sound agree. Noise is added last and touches only the samples.
 */
#include "tools/synth/ReferenceSong.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tools/synth/SongComposer.h"
#include "tools/synth/SongSynth.h"
#include "tools/synth/SynthRandom.h"

namespace Quorlin::Synth {
namespace {

constexpr double OnsetMergeMs = 30.0;

struct TimeWarp {
    double changeMs = 0;
    double factor = 1.0;
    bool active = false;

    // Times up to the change stay put and later ones are squeezed towards it: with a change at
    // 10000 and factor 1.25, 12500 becomes 12000.
    double operator()(double ms) const { return !active || ms <= changeMs ? ms : changeMs + (ms - changeMs) / factor; }
};

int32_t Floor(double ms) {
    return static_cast<int32_t>(std::floor(ms));
}

} // namespace

ReferenceSong ReferenceSongs::Render(const ReferenceSongRecipe& recipe) {
    const TimeWarp warp{static_cast<double>(recipe.tempoChangeMs), recipe.tempoFactor, recipe.tempoChangeMs > 0};
    if (warp.active && !(recipe.tempoFactor > 1.0 && recipe.tempoFactor <= 2.0)) {
        throw std::invalid_argument("a tempo change must speed the song up by a factor in (1, 2]");
    }
    ReferenceSong song;
    song.score = SongComposer::Compose(recipe.description);
    for (NoteEvent& e : song.score.events) {
        const double start = e.onsetMs, end = static_cast<double>(e.onsetMs) + e.durationMs;
        // Start and end are warped separately, so a note held across the change shortens only in
        // its later part.
        e.onsetMs = Floor(warp(start));
        e.durationMs = std::max(1, Floor(warp(end)) - e.onsetMs);
    }
    for (SongSection& s : song.score.sections) {
        s.startMs = Floor(warp(s.startMs));
        s.endMs = Floor(warp(s.endMs));
    }
    // Both the last-note lookup and the onset merging below need ascending onsets.
    std::stable_sort(song.score.events.begin(), song.score.events.end(),
                     [](const NoteEvent& a, const NoteEvent& b) { return a.onsetMs < b.onsetMs; });
    song.pcm = SongSynth::RenderScore(song.score, recipe.description);
    song.sampleRate = SongSynth::SampleRate;
    song.channels = 2;

    if (recipe.noiseLevel > 0) {
        // Forked from the song's seed, so a recipe gets the same noise every time.
        SynthRandom noise = SynthRandom(recipe.description.seed).Fork(0x6e6f697365);
        for (int16_t& s : song.pcm) {
            const double v = s + (noise.Unit() * 2.0 - 1.0) * recipe.noiseLevel * 32767.0;
            // Clamped because a loud sample plus noise could leave the 16-bit range.
            s = static_cast<int16_t>(std::clamp(std::floor(v), -32768.0, 32767.0));
        }
    }

    // Beats: every quarter of the composed grid (steps are sixteenths before swing), warped.
    const double beatMs = 60000.0 / recipe.description.tempo;
    // They run to the last note: what rings after it has no pulse to hear.
    const double lastOnset = song.score.events.empty() ? 0.0 : song.score.events.back().onsetMs;
    // Onsets are whole milliseconds while beats keep their fractions; the extra 1 ms leaves room
    // for that rounding.
    for (int32_t beat = 0; warp(beat * beatMs) <= lastOnset + 1.0; ++beat)
        song.beatsMs.push_back(warp(beat * beatMs));

    for (const NoteEvent& e : song.score.events) {
        const double t = e.onsetMs;
        // Measured from the last onset kept, not the last one seen: starts at 0, 20 and 40 ms give
        // 0 and 40.
        if (song.onsetsMs.empty() || t - song.onsetsMs.back() > OnsetMergeMs) song.onsetsMs.push_back(t);
    }
    return song;
}

} // namespace Quorlin::Synth
