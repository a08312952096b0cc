#pragma once
// Songs whose beats and onsets are known exactly, for measuring an analysis that must find
// them: a composed song, optionally changing tempo part-way (every note after the change
// moved onto the new tempo), with white noise mixed in, and the true beat and onset times.
#include <cstdint>
#include <vector>

#include "tools/synth/SongDescription.h"
#include "tools/synth/SongScore.h"

namespace Quorlin::Synth {

struct ReferenceSongRecipe {
    SongDescription description;
    // From this time on the song plays at tempo × tempoFactor (0: no change). Factors above 1
    // speed the song up, so every note still ends inside it.
    int32_t tempoChangeMs = 0;
    double tempoFactor = 1.0;
    // White noise peak level, as a share of full scale (0: none).
    double noiseLevel = 0.0;
};

struct ReferenceSong {
    int sampleRate = 44100;
    int channels = 2;
    std::vector<int16_t> pcm;     // interleaved stereo
    SongScore score;              // the notes as played, after the tempo change
    std::vector<double> beatsMs;  // every quarter note from the start to the last note
    std::vector<double> onsetsMs; // every note start; starts within 30 ms of each other count once
};

class ReferenceSongs {
public:
    // Throws std::invalid_argument for a tempo factor that is not in (1, 2] when a change is set.
    static ReferenceSong Render(const ReferenceSongRecipe& recipe);
};

} // namespace Quorlin::Synth
