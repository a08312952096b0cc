#pragma once
// Small beatmaps and inputs written to a temporary directory for end-to-end plays.
#include <filesystem>
#include <fstream>
#include <string>

#include "app/play/HeadlessPlay.h"
#include "app/play/PlayOptions.h"
#include "platform/core/Uuid.h"

namespace Quorlin::Play::Testing {

class TempFiles {
public:
    TempFiles() {
        // A random name: processes that start in the same millisecond share gtest's seed and,
        // without address randomisation, the fixture's address too.
        _dir = std::filesystem::temp_directory_path() / ("quorlin_play_" + Platform::Uuid::NewString());
        std::filesystem::create_directories(_dir);
    }
    ~TempFiles() { std::filesystem::remove_all(_dir); }
    std::string Write(const std::string& name, const std::string& text) {
        const auto path = _dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

private:
    std::filesystem::path _dir;
};

// Four taps, one per lane, then a hold on the third lane (bpm 120: a checkpoint every 125 ms).
inline const char* kSmallBeatmap = R"({"bpm": 120, "actions": [
  {"ts": 1000, "key": 0}, {"ts": 1500, "key": 1}, {"ts": 2000, "key": 2}, {"ts": 2500, "key": 3},
  {"ts": 3000, "key": 2, "duration": 1000, "action_type": 2}]})";

inline PlayOptions OptionsFor(const std::string& beatmap) {
    PlayOptions o;
    o.beatmapPath = beatmap;
    return o;
}

} // namespace Quorlin::Play::Testing
