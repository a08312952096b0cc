/*
 * Runs the replacement as a chain of POSIX calls, where the target is untouched until the rename.
 * The temporary name is fixed, so writers of the same file must take turns.
 */
#include "platform/core/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Quorlin::Platform {

namespace fs = std::filesystem;

namespace {

// A write may accept only part of the data: if 4 of 10 bytes go out, the loop continues with the
// other 6. An interrupted call is retried.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

} // namespace

bool WriteFileAtomically(const fs::path& file, std::string_view bytes, std::string& error, int mode) {
    std::error_code ec;
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    fs::create_directories(dir, ec);
    // Kept beside the target because a rename cannot cross file systems.
    const fs::path temp = file.string() + ".tmp";
    auto fail = [&](const char* step) {
        // The message is built first, since removing the file may change errno.
        error = std::string(step) + ": " + std::strerror(errno);
        std::error_code ignored;
        fs::remove(temp, ignored);
        return false;
    };
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return fail("open");
    if (!WriteAll(fd, bytes)) {
        // Closing may overwrite errno, which fail still has to report.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return fail("write");
    }
    // Synced before the rename, so the new name cannot end up on disk ahead of its contents.
    if (::fsync(fd) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return fail("fsync");
    }
    if (::close(fd) != 0) return fail("close");
    if (::rename(temp.c_str(), file.c_str()) != 0) return fail("rename");
    // The rename is durable only once the directory entry is; a failure here still leaves a
    // complete file, so it is not an error.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

} // namespace Quorlin::Platform
