/*
 * Answers free-space questions through a replaceable query, falling back to the file system when
 * that query is empty.
 */
#include "platform/core/DiskSpace.h"

#include <mutex>

namespace Quorlin::Platform {
namespace {

std::mutex& QueryMutex() {
    static std::mutex m;
    return m;
}

DiskSpace::Query& Installed() {
    static DiskSpace::Query q;
    return q;
}

int64_t FromFileSystem(const std::filesystem::path& path) {
    const std::filesystem::space_info info = std::filesystem::space(path);
    // Integer division rounds down: 1,572,864 available bytes give 1.
    return static_cast<int64_t>(info.available / (1024u * 1024u));
}

} // namespace

int64_t DiskSpace::FreeMegabytes(const std::filesystem::path& path) {
    Query query;
    {
        std::lock_guard lock(QueryMutex());
        // Copied under the lock but called outside it, so a slow query does not hold up SetQuery.
        query = Installed();
    }
    return query ? query(path) : FromFileSystem(path);
}

DiskSpace::Query DiskSpace::SetQuery(Query query) {
    std::lock_guard lock(QueryMutex());
    Query previous = std::move(Installed());
    Installed() = std::move(query);
    return previous;
}

} // namespace Quorlin::Platform
