#pragma once
// Which metrical level of a tempo is the beat. The autocorrelation finds a pulse, but a pulse
// also repeats at half and at twice the beat: a slow song with steady eighth-note hats peaks at
// twice its tempo, a fast one with a half-time break at half. The level is read from the grid's
// points and the points halfway between them, in three envelopes (all bands, the low band of
// kick drums and bass, the high band of snares and hats):
//  - up (half the tempo) when the halfway points are empty, so the grid may be a subdivision,
//    and one level up nothing like a backbeat sits between the slower grid's points: the
//    faster grid's every other point was a hat;
//  - down (twice the tempo) when the kicks fall between the grid's points rather than on them:
//    the grid stands on the snares of a half-time feel.
// One step at most, never to a tempo outside the estimator's range. The measure follows the
// local period, so a song that changes tempo is read the same way throughout.
#include <vector>

namespace Quorlin::Analysis {

struct GridContrast {
    double on = 0;      // mean of the band on the grid's points
    double between = 0; // mean of the band halfway between them
    double Ratio() const { return on > 0 ? between / on : 1.0; }
};

struct BandEnvelopes {
    const std::vector<float>& all;
    const std::vector<float>& low;
    const std::vector<float>& high;
};

class MetricalLevel {
public:
    // Halfway points this much weaker than the grid's are empty.
    static constexpr double EmptyBetween = 0.15;
    // A high band between the slower grid's points weaker than this is no backbeat.
    static constexpr double NoBackbeat = 0.5;
    // Kicks this much stronger between the grid's points than on them: a half-time grid.
    static constexpr double KicksBetween = 1.6;

    // The contrast of `band` on the grid whose period at every frame is periodFrames × scale;
    // the grid's phase (per window of a few seconds) is where `placing` is strongest.
    static GridContrast Measure(const std::vector<float>& placing, const std::vector<float>& band,
                                const std::vector<float>& periodFrames, double scale, double frameRate);

    // The factor for the period: 2 (the beat is twice the period: half the tempo), 0.5 or 1.
    static double Choose(const BandEnvelopes& bands, const std::vector<float>& periodFrames, double frameRate,
                         double minBpm, double maxBpm);
};

} // namespace Quorlin::Analysis
