#pragma once
// Writes the notes of a song from its description: the section plan, the chord progression of
// each section, the drum grooves, the bass line, the chords and a lead melody built from short
// motifs that come back (and vary) every time their section does.
#include "tools/synth/SongDescription.h"
#include "tools/synth/SongScore.h"

namespace Quorlin::Synth {

class SongComposer {
public:
    // Quiet time kept after the last bar so the final notes ring out inside the song.
    static constexpr int32_t TailMs = 1000;

    static SongScore Compose(const SongDescription& description);
};

} // namespace Quorlin::Synth
