#include "tools/synth/SongFiles.h"

#include <cstdio>
#include <stdexcept>

#include "tools/synth/ChartGenerator.h"

namespace Quorlin::Synth {

namespace {

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

void PutTag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

} // namespace

std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& interleaved, int sampleRate, int channels) {
    const uint64_t dataBytes = static_cast<uint64_t>(interleaved.size()) * 2;
    if (dataBytes > 0xFFFFFFFFull - 36) {
        throw std::runtime_error("song too long for a WAV file");
    }
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    PutLe(out, static_cast<uint32_t>(36 + dataBytes), 4);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutLe(out, 16, 4);
    PutLe(out, 1, 2); // PCM
    PutLe(out, static_cast<uint32_t>(channels), 2);
    PutLe(out, static_cast<uint32_t>(sampleRate), 4);
    PutLe(out, static_cast<uint32_t>(sampleRate * channels * 2), 4);
    PutLe(out, static_cast<uint32_t>(channels * 2), 2);
    PutLe(out, 16, 2);
    PutTag(out, "data");
    PutLe(out, static_cast<uint32_t>(dataBytes), 4);
    for (const int16_t s : interleaved) {
        PutLe(out, static_cast<uint16_t>(s), 2);
    }
    return out;
}

void WriteFileAtomically(const std::filesystem::path& path, const void* data, size_t size) {
    std::filesystem::path temp = path;
    temp += ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        throw std::runtime_error("cannot write " + temp.string());
    }
    const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
    const bool flushed = std::fflush(f) == 0;
    const bool closed = std::fclose(f) == 0;
    if (!written || !flushed || !closed) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw std::runtime_error("cannot write " + path.string());
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        throw std::runtime_error("cannot write " + path.string());
    }
}

SongFileSet RenderSongFiles(const std::string& description, const std::filesystem::path& outDir) {
    const SongDescription d = SongDescription::Parse(description);
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec || !std::filesystem::is_directory(outDir)) {
        throw std::runtime_error("cannot create " + outDir.string());
    }
    const RenderedSong song = SongSynth::Render(d);
    SongFileSet files;
    files.wav = outDir / "song.wav";
    const std::vector<uint8_t> wav = EncodeWav(song.pcm, song.sampleRate, song.channels);
    WriteFileAtomically(files.wav, wav.data(), wav.size());
    for (const ChartDifficulty difficulty : {ChartDifficulty::Easy, ChartDifficulty::Normal, ChartDifficulty::Hard}) {
        const std::string json = ChartGenerator::Generate(song.score, difficulty).ToBeatmapJson();
        const std::filesystem::path path = outDir / (std::string(DifficultyName(difficulty)) + ".json");
        WriteFileAtomically(path, json.data(), json.size());
        files.beatmaps.push_back(path);
    }
    return files;
}

} // namespace Quorlin::Synth
