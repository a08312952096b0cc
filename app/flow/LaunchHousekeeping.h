#pragma once
// What a launch tidies, once per process and off the main thread: the file cache's clean-up
// (CacheManager::TryClean) and the temporary files that a write killed half-way left behind in
// the cache and data folders. A cache write's temporary ("<file>.tmp-<pid>-<n>") is swept when
// its process is not this one; a settings-style temporary ("<file>.tmp") when it is older than a
// minute, so a write of this run in flight is never touched.
#include <filesystem>

namespace Quorlin::App {

class LaunchHousekeeping {
public:
    // Starts the work on a worker, the first call of the process only.
    static void StartOnce();
    // The sweep of one folder (not recursive); returns the number of files removed.
    static int SweepTemporaries(const std::filesystem::path& dir);
    static void Reset();
};

} // namespace Quorlin::App
