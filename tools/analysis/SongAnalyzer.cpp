/*
 * Runs the whole analysis in order: mix down, spectra, loudness, onsets with their notes, tempo,
 * then beats. Later steps read the frame features rather than the samples, and frame numbers
 * become milliseconds only when results are stored. Songs that cannot be charted are rejected by
 * exception as soon as the needed figure is known, so a returned result has passed all the checks.
 */
#include "tools/analysis/SongAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "tools/analysis/BeatTracker.h"
#include "tools/analysis/FrameFeatures.h"
#include "tools/analysis/MonoSignal.h"
#include "tools/analysis/OnsetDetector.h"
#include "tools/analysis/SustainDetector.h"

namespace Quorlin::Analysis {
namespace {

// Rounds down, so a song of 19.7 seconds is reported as 19 s and not as the 20 it failed to reach.
std::string Seconds(double s) {
    std::ostringstream out;
    out << static_cast<long long>(std::floor(s)) << " s";
    return out.str();
}

// Keeps the order of the peaks, so a result measured per frame can be paired with its peak by
// index.
std::vector<std::size_t> Frames(const std::vector<OnsetPeak>& peaks) {
    std::vector<std::size_t> frames;
    frames.reserve(peaks.size());
    for (const OnsetPeak& p : peaks)
        frames.push_back(p.frame);
    return frames;
}

// Works on its own copy, as the selection reorders it. For an even count it returns the upper
// middle value: 3 for 1, 2, 3, 4.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

} // namespace

SongAnalysis SongAnalyzer::Analyze(std::span<const int16_t> interleaved, int sampleRate, int channels,
                                   const AnalysisLimits& limits, const Progress& progress) {
    auto report = [&](double fraction) {
        // Tolerates an empty callback and keeps the promised range.
        if (progress) progress(std::clamp(fraction, 0.0, 1.0));
    };
    report(0.0);
    const MonoSignal mono = MixDown(interleaved, sampleRate, channels);
    const double seconds = mono.Seconds();
    // The length is checked before the spectra, so an unsuitable song costs only the mix-down.
    if (seconds < limits.minSeconds) {
        throw AnalysisError("the song is too short (" + Seconds(seconds) + "; at least " + Seconds(limits.minSeconds) +
                            ")");
    }
    if (seconds > limits.maxSeconds) {
        throw AnalysisError("the song is too long (" + Seconds(seconds) + "; at most " + Seconds(limits.maxSeconds) +
                            ")");
    }
    // The spectra are most of the work: they take the first 80 % of the bar.
    const FrameFeatures features = SpectralAnalyzer::Compute(mono, [&](double f) { report(0.8 * f); });
    SongAnalysis song;
    song.lengthMs = seconds * 1000.0;
    song.loudness = LoudnessCurve::FromFeatures(features);
    // This uses the absolute peak, since the blocks are scaled to the song itself and a
    // near-silent song would still reach 1.
    if (song.loudness.peakDb < limits.silentDb) throw AnalysisError("the song is silent");

    const std::vector<OnsetPeak> peaks = OnsetDetector::Detect(features.flux);
    const std::vector<std::size_t> onsetFrames = Frames(peaks);
    const std::vector<SustainedNote> notes = SustainDetector::Measure(features, onsetFrames);
    // There is one note per peak, in the same order, so both lists share the index.
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        song.onsets.push_back({features.FrameMs(static_cast<double>(peaks[i].frame)), peaks[i].strength, notes[i].pitch,
                               notes[i].durationMs});
    }
    // The band onsets keep only their times; pitch and length are measured for the full-band
    // onsets alone.
    for (const OnsetPeak& p : OnsetDetector::Detect(features.lowFlux)) {
        song.lowOnsetsMs.push_back(features.FrameMs(static_cast<double>(p.frame)));
    }
    for (const OnsetPeak& p : OnsetDetector::Detect(features.highFlux)) {
        song.highOnsetsMs.push_back(features.FrameMs(static_cast<double>(p.frame)));
    }
    report(0.85);

    const std::vector<float> envelope = OnsetEnvelope(features.flux, features.frameRate);
    const std::vector<float> lowEnvelope = OnsetEnvelope(features.lowFlux, features.frameRate);
    const std::vector<float> highEnvelope = OnsetEnvelope(features.highFlux, features.frameRate);
    const TempoEstimate tempo = TempoEstimator::Estimate(envelope, features.frameRate, lowEnvelope, highEnvelope);
    song.tempoCandidates = tempo.candidates;
    // Checked before tracking: without onsets, the first and last onset read below would not
    // exist.
    if (tempo.candidates.empty() || song.onsets.empty()) throw AnalysisError("the song has no beat to follow");
    report(0.9);

    // Beats are tracked on the full-band envelope; the low and high ones only inform the tempo
    // estimate.
    const std::vector<std::size_t> beatFrames = BeatTracker::Track(envelope, tempo.periodFrames);
    // The grid runs through silence at either end; beats there mean nothing to a player.
    const double first = song.onsets.front().ms, last = song.onsets.back().ms;
    for (const std::size_t b : beatFrames) {
        const double ms = features.FrameMs(static_cast<double>(b));
        // The local period in milliseconds: 43 frames at 86 frames per second is 500 ms, so a beat
        // may lie up to 250 ms outside the first or last onset.
        const double period = 1000.0 * tempo.periodFrames[b] / features.frameRate;
        if (ms >= first - period / 2 && ms <= last + period / 2) song.beatsMs.push_back(ms);
    }
    // Counted after trimming. Eight beats also guarantee seven intervals, so the median below is
    // never taken of an empty list.
    if (song.beatsMs.size() < 8) throw AnalysisError("the song has no beat to follow");
    std::vector<double> intervals;
    for (std::size_t i = 1; i < song.beatsMs.size(); ++i)
        intervals.push_back(song.beatsMs[i] - song.beatsMs[i - 1]);
    // A median interval of 500 ms gives 120 BPM. The median keeps a few odd gaps from shifting the
    // figure, and the clamp holds it to the estimator's range.
    song.bpm = std::clamp(60000.0 / Median(intervals), TempoEstimator::MinBpm, TempoEstimator::MaxBpm);
    report(1.0);
    return song;
}

} // namespace Quorlin::Analysis
