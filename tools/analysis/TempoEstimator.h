#pragma once
// Tempo from the onset envelope's autocorrelation. Every lag of 60–240 BPM is scored by its
// autocorrelation plus half that of its double (a beat period also repeats at two beats),
// weighted by a broad preference for moderate tempos; the best peaks are the candidates. The
// preference picks a pulse, not a level: which of half, once or twice that pulse is the beat
// is read from the drums afterwards (MetricalLevel). The
// song is then read in overlapping windows near the winning period, so a song that speeds up
// or slows down gets a period per frame that follows it.
#include <cstddef>
#include <vector>

namespace Quorlin::Analysis {

struct TempoCandidate {
    double bpm = 0;
    double score = 0; // weighted autocorrelation, relative to the best candidate (1)
};

struct TempoEstimate {
    std::vector<TempoCandidate> candidates; // best first
    std::vector<float> periodFrames;        // the local beat period at every frame
};

class TempoEstimator {
public:
    static constexpr double MinBpm = 60.0;
    static constexpr double MaxBpm = 240.0;
    static constexpr double PreferredBpm = 130.0;

    // envelope: the normalised onset envelope (see OnsetEnvelope); frameRate in frames per second.
    // An envelope too short for two beats at the slowest tempo gives no candidates. With the
    // envelopes of the low and the high band as well, the metrical level is checked (see
    // MetricalLevel) and the period moved to the beat's level; its tempo then heads the
    // candidates.
    static TempoEstimate Estimate(const std::vector<float>& envelope, double frameRate,
                                  const std::vector<float>& lowEnvelope = {},
                                  const std::vector<float>& highEnvelope = {});
};

// The flux with its slow level removed and scaled to unit deviation: what tempo and beats read.
std::vector<float> OnsetEnvelope(const std::vector<float>& flux, double frameRate);

} // namespace Quorlin::Analysis
