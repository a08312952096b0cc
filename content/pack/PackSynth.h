#pragma once
// `synth`: a song from a text description, as the content store and the game need it: the
// music as MP3 and one plain beatmap per difficulty that follows the same notes.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "content/pack/PackTool.h"
#include "platform/crypto/Bytes.h"

namespace Quorlin::Pack {

struct SynthesizedSong {
    std::string title;
    int32_t lengthMs = 0;
    Platform::Bytes mp3;
    std::string easy, normal, hard; // beatmap JSON texts
};

// Renders and encodes in memory. Same description, same bytes. Throws PackError for a bad
// description (the message names the entry and the reason).
SynthesizedSong SynthesizeSong(const std::string& description);

// The files of a synthesized song: "song.mp3", "easy.json", "normal.json", "hard.json".
void WriteSynthesizedSong(const SynthesizedSong& song, const std::filesystem::path& outDir);

PackCommand SynthCommand();

} // namespace Quorlin::Pack
