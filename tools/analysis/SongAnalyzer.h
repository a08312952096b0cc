#pragma once
// Everything a chart needs to know about a song it did not compose: onsets (with the pitch and
// length of the note each starts), the drum-like onsets of the low and high bands, the tempo
// and the beat grid, and the loudness over time.
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <vector>

#include "tools/analysis/LoudnessCurve.h"
#include "tools/analysis/TempoEstimator.h"

namespace Quorlin::Analysis {

// A song the analysis will not chart: the message says why, in words for the player.
class AnalysisError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DetectedOnset {
    double ms = 0;
    float strength = 0;   // in units of the song's mean flux above the local threshold
    int pitch = 0;        // MIDI note number of the note it starts; 0 when not tonal
    double sustainMs = 0; // how long that note sounds
};

struct SongAnalysis {
    double lengthMs = 0;
    double bpm = 0; // the typical tempo of the grid (median beat interval)
    std::vector<TempoCandidate> tempoCandidates;
    std::vector<double> beatsMs;
    std::vector<DetectedOnset> onsets;
    std::vector<double> lowOnsetsMs;  // kick drums, bass attacks
    std::vector<double> highOnsetsMs; // snares, hats, claps
    LoudnessCurve loudness;
};

struct AnalysisLimits {
    double minSeconds = 20.0;
    double maxSeconds = 10.0 * 60.0;
    // Quieter than this all through (dBFS of the loudest half second) counts as silent.
    double silentDb = -50.0;
};

class SongAnalyzer {
public:
    // progress(fraction in [0, 1]) is called on the calling thread now and then.
    using Progress = std::function<void(double)>;

    // interleaved 16-bit PCM, mono or stereo. Throws AnalysisError for a song that is too
    // short, too long or silent; std::invalid_argument for a bad rate or channel count.
    static SongAnalysis Analyze(std::span<const int16_t> interleaved, int sampleRate, int channels,
                                const AnalysisLimits& limits = {}, const Progress& progress = {});
};

} // namespace Quorlin::Analysis
