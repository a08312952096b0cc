#include "content/BeatmapResourceManager.h"

#include "content/BeginnerGuiderHelper.h"
#include "platform/core/AppPaths.h"
#include "platform/core/WorkerPool.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace Korvo::Game {
namespace {

// Temporary sibling, then rename: the play room never opens a half-written song.
void WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temp = path + ".part-" + std::to_string(static_cast<long>(::getpid()));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            throw std::runtime_error("cannot write the music file " + path);
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        throw std::runtime_error("cannot write the music file " + path);
    }
}

} // namespace

BeatmapResourceManager::BeatmapResourceManager()
    : persistentDataPath(Quorlin::Platform::AppPaths::PersistentDataPath()) {}

std::string BeatmapResourceManager::PlayingBPMDPath() const {
    return persistentDataPath + "/korvobpmdtmp";
}

std::optional<std::string> BeatmapResourceManager::LatelyBPMDPath() {
    const std::string path = Instance().PlayingBPMDPath();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    return "file://" + path;
}

Quorlin::Platform::Task<std::optional<std::string>> BeatmapResourceManager::PrepareBeginnerBPMD() {
    auto music = BeginnerGuiderHelper::GetBPMDAsync();
    auto bytes = co_await music;
    if (!bytes) throw std::runtime_error("the tutorial music is missing from the packaged assets");
    const std::string path = PlayingBPMDPath();
    // Named locals, not temporaries: g++ 12 may destroy a temporary inside co_await twice.
    auto write = [path, data = std::move(*bytes)] { WriteWhole(path, data); };
    auto writing = Quorlin::Platform::RunOnWorker(std::move(write));
    co_await writing;
    co_return LatelyBPMDPath();
}

} // namespace Korvo::Game
