#pragma once
// `chart`: beatmaps for music the synthesiser did not compose. The MP3 is decoded, analysed
// (onsets, beats, sustained notes, loudness) and charted by the same generator and fairness
// rules as the synthesised songs; same file, same bytes.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "content/pack/PackTool.h"
#include "platform/crypto/Bytes.h"

namespace Quorlin::Pack {

struct ChartOptions {
    std::string title;  // empty: the caller's default
    std::string artist; // empty: "Unknown artist"
};

struct ChartedSong {
    std::string title, artist;
    int32_t lengthMs = 0;
    double bpm = 0;
    std::string easy, normal, hard; // beatmap JSON texts
    // The song's source record, as `catalogue` reads it: title, artist, music, beatmaps.
    std::string songRecord;
};

// Longest song that is charted; longer files are refused before their samples are held.
inline constexpr double MaxChartSeconds = 10.0 * 60.0;
inline constexpr double MinChartSeconds = 20.0;
inline constexpr std::size_t MaxTitleBytes = 120;

// progress(fraction in [0, 1]) is called on the calling thread. Throws PackError with a message
// for the player for a file that is not MP3, damaged, too short, too long or silent, and for a
// title or artist that is empty after trimming, longer than 120 bytes or holds control characters.
ChartedSong ChartMusic(Platform::ByteView mp3, const ChartOptions& options,
                       const std::function<void(double)>& progress = {});

// Writes "song.mp3" (the music as given), "easy.json", "normal.json", "hard.json" and
// "song.json" into outDir (created if missing), each through a temporary file and a rename.
void WriteChartedSong(const ChartedSong& song, Platform::ByteView mp3, const std::filesystem::path& outDir);

PackCommand ChartCommand();

} // namespace Quorlin::Pack
