#pragma once
// The free-disk-space query: megabytes available to the app on the file system that holds a
// path. The cache trimmer and the failure events ask it; tests replace the query to play out
// full and empty disks without filling one.
#include <cstdint>
#include <filesystem>
#include <functional>

namespace Quorlin::Platform {

class DiskSpace {
public:
    using Query = std::function<int64_t(const std::filesystem::path& path)>;

    // Whole megabytes (2^20 bytes) available to an unprivileged writer. Throws
    // std::filesystem::filesystem_error when the file system cannot be asked.
    static int64_t FreeMegabytes(const std::filesystem::path& path);

    // Replaces the query (an empty one restores the file system's). Returns the previous one.
    static Query SetQuery(Query query);
};

} // namespace Quorlin::Platform
