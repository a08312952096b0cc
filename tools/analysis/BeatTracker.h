#pragma once
// The beat grid by dynamic programming over the onset envelope: each frame's best score is
// its onset strength plus the best earlier beat's score, less a penalty for how far the gap
// between them strays from the local beat period (squared, on a log scale). The best chain
// through the song places beats on onsets where there are onsets and keeps the pulse through
// the gaps; because the period is read per frame, the grid follows changes of tempo.
#include <cstddef>
#include <vector>

namespace Quorlin::Analysis {

class BeatTracker {
public:
    // How hard the grid holds to the local period; larger is stiffer.
    static constexpr double Tightness = 100.0;

    // Beat frames in ascending order. envelope and periodFrames have one value per frame.
    static std::vector<std::size_t> Track(const std::vector<float>& envelope, const std::vector<float>& periodFrames);
};

} // namespace Quorlin::Analysis
