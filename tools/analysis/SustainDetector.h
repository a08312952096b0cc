#pragma once
// Which onsets start a sustained note, and for how long, read in the tonal band: the note's
// strongest partial just after the onset is followed until it falls 10 dB below where it
// started, or until a later onset starts a different pitch. A drum hit fades within a few
// frames; a held melody note keeps its partial. The same partial gives the note's pitch.
#include <cstddef>
#include <vector>

#include "tools/analysis/FrameFeatures.h"

namespace Quorlin::Analysis {

struct SustainedNote {
    double durationMs = 0; // from the onset to where the note has faded or changed
    int pitch = 0;         // MIDI note number of the strongest partial; 0 when none stands out
};

class SustainDetector {
public:
    static constexpr double MinPartialHz = 80.0;
    static constexpr double MaxSustainMs = 8000.0;

    // One result per onset frame (ascending).
    static std::vector<SustainedNote> Measure(const FrameFeatures& features, const std::vector<std::size_t>& onsets);
};

} // namespace Quorlin::Analysis
