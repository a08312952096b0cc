#pragma once
// Renders a song: composes its notes and plays them through synthesised instruments into
// stereo 44100 Hz interleaved 16-bit PCM (what an MP3 encoder takes). The same description
// gives the same bytes on every machine: all randomness is the synthesiser's own and all
// arithmetic avoids the C library's transcendental functions.
#include <cstdint>
#include <vector>

#include "tools/synth/SongDescription.h"
#include "tools/synth/SongScore.h"

namespace Quorlin::Synth {

struct RenderedSong {
    SongDescription description;
    int sampleRate = 44100;
    int channels = 2;
    std::vector<int16_t> pcm; // interleaved left, right; frames = LengthMs() * 44.1
    SongScore score;          // the notes exactly as they were played

    size_t FrameCount() const { return pcm.size() / 2; }
};

class SongSynth {
public:
    static constexpr int SampleRate = 44100;

    static RenderedSong Render(const SongDescription& description);

    // Plays an already composed score (tests and tools that edit notes use this).
    static std::vector<int16_t> RenderScore(const SongScore& score, const SongDescription& description);
};

} // namespace Quorlin::Synth
