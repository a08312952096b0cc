#pragma once
// Files for listening checks and for the content tool: the rendered song as a WAV file and
// one beatmap per difficulty.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/synth/SongSynth.h"

namespace Quorlin::Synth {

struct SongFileSet {
    std::filesystem::path wav;
    std::vector<std::filesystem::path> beatmaps; // easy, normal, hard
};

// A canonical 44-byte-header PCM WAV of interleaved 16-bit samples.
std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& interleaved, int sampleRate, int channels);

// Renders the description and writes "song.wav", "easy.json", "normal.json" and "hard.json"
// into outDir (created if missing). The file names never come from the description, so a
// title cannot steer where anything is written. Each file is written to a temporary name and
// renamed, so a failure leaves no half-written file. Throws SongDescriptionError for a bad
// description and std::runtime_error for a file that cannot be written.
SongFileSet RenderSongFiles(const std::string& description, const std::filesystem::path& outDir);

// Writes bytes to path through a temporary sibling and a rename.
void WriteFileAtomically(const std::filesystem::path& path, const void* data, size_t size);

} // namespace Quorlin::Synth
