/*
 * Clears leftover temporary files from the cache and data folders on a worker thread, once per
 * process unless reset. StartOnce submits one job, which sweeps the folders by file name and age
 * and then has CacheManager clean up; an exception on the way ends as a log warning.
 */
#include "app/flow/LaunchHousekeeping.h"

#include <unistd.h>

#include <chrono>
#include <string>

#include "content/fetch/CacheManager.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Log.h"
#include "platform/core/WorkerPool.h"

namespace Quorlin::App {

namespace fs = std::filesystem;

namespace {
bool started = false;
constexpr auto kSettledAge = std::chrono::minutes(1);

// "<name>.tmp-<pid>-<n>" of another process.
bool IsForeignCacheTemporary(const std::string& name) {
    // In "a.json.tmp-123-4" rest is "123-4" and dash is 3; a second dash would fail the digit
    // check below.
    const size_t at = name.rfind(".tmp-");
    if (at == std::string::npos || at == 0) return false;
    const std::string rest = name.substr(at + 5);
    const size_t dash = rest.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 >= rest.size()) return false;
    for (size_t i = 0; i < rest.size(); ++i)
        if (i != dash && (rest[i] < '0' || rest[i] > '9')) return false;
    // At most ten digits keeps the number within long long, so stoll cannot throw.
    if (dash > 10) return false;
    return std::stoll(rest.substr(0, dash)) != static_cast<long long>(::getpid());
}

bool IsSettledTemporary(const fs::directory_entry& e) {
    const std::string name = e.path().filename().string();
    if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".tmp") != 0) return false;
    std::error_code ec;
    // A file whose time cannot be read, or lies in the future, counts as not settled and stays,
    // since it may still be being written.
    const auto written = e.last_write_time(ec);
    return !ec && fs::file_time_type::clock::now() - written > kSettledAge;
}

// On a worker: nothing of it resumes on the main thread, so the job owns all it uses.
void Housekeep(const fs::path& cacheDir, const fs::path& dataDir) {
    try {
        int removed = LaunchHousekeeping::SweepTemporaries(cacheDir);
        if (dataDir != cacheDir) removed += LaunchHousekeeping::SweepTemporaries(dataDir);
        if (removed > 0)
            Platform::Log::Tagged("LaunchHousekeeping", std::to_string(removed) + " temporary files swept");
        Korvo::Game::CacheManager::TryClean();
    } catch (const std::exception& e) {
        Platform::Log::Warning(std::string("LaunchHousekeeping >> ") + e.what());
    }
}
} // namespace

int LaunchHousekeeping::SweepTemporaries(const fs::path& dir) {
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // is_regular_file follows links, so a link to a file passes it and needs the second test.
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
        const std::string name = it->path().filename().string();
        if (!IsForeignCacheTemporary(name) && !IsSettledTemporary(*it)) continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError)) ++removed;
    }
    return removed;
}

void LaunchHousekeeping::StartOnce() {
    if (started) return;
    started = true;
    // Both paths are worked out on the calling thread, before the job runs.
    Platform::WorkerPool::Instance().Submit(
        [cacheDir = fs::path(Korvo::Game::CacheManager::persistentDataPath()),
         dataDir = Platform::AppPaths::DataDir()] { Housekeep(cacheDir, dataDir); });
}

void LaunchHousekeeping::Reset() {
    // A job already submitted is not cancelled; this only lets the next StartOnce submit another.
    started = false;
}

} // namespace Quorlin::App
