/*
 * Reads and writes whole files through POSIX calls and reports failures as PackError with the path
 * and the system's reason. Descriptors are held by a small owner class, so they are closed when an
 * error is thrown. A write goes to a temporary file that replaces the target only after its data
 * are synced and closed. The song folder writer builds on this, file by file.
 */
#include "content/pack/PackFiles.h"

#include "content/pack/PackError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace Quorlin::Pack {
namespace {

std::string Reason(int error) {
    return std::strerror(error);
}

std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// Sole owner of a descriptor; a copy would close the same number twice. It may hold a negative
// value, so the result of open can be wrapped before it is checked.
class Fd {
public:
    explicit Fd(int fd) : _fd(fd) {}
    ~Fd() {
        if (_fd >= 0) ::close(_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return _fd; }
    // Closes now and reports the result, since close can be where a write error shows.
    int Close() {
        const int result = ::close(_fd);
        // Cleared even when close fails, so the destructor does not close a number that may by
        // then belong to another file.
        _fd = -1;
        return result;
    }

private:
    int _fd;
};

} // namespace

Platform::Bytes ReadWholeFile(const std::filesystem::path& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        throw PackError("cannot read " + Quoted(path) + ": " + Reason(errno));
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) {
        throw PackError("cannot read " + Quoted(path) + ": " + Reason(errno));
    }
    // Opening a directory for reading can succeed, so the type is checked on the open descriptor.
    if (!S_ISREG(info.st_mode)) {
        throw PackError("cannot read " + Quoted(path) + ": not a regular file");
    }
    Platform::Bytes data;
    // The size only saves reallocations; the loop reads until end of file, whatever the size said.
    data.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t chunk[64 * 1024];
    while (true) {
        const ssize_t n = ::read(fd.Get(), chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw PackError("cannot read " + Quoted(path) + ": " + Reason(errno));
        }
        if (n == 0) break;
        data.insert(data.end(), chunk, chunk + n);
    }
    return data;
}

void WriteFileAtomically(const std::filesystem::path& path, Platform::ByteView data) {
    if (path.filename().empty()) {
        throw PackError("cannot write " + Quoted(path) + ": names no file");
    }
    const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // The temporary file must be in the target's folder, because rename cannot cross file systems.
    // For "song.json" and process 4321 it is "./.song.json.tmp-4321".
    const std::filesystem::path temp =
        dir / ("." + path.filename().string() + ".tmp-" + std::to_string(static_cast<long>(::getpid())));

    // The error number arrives by value, so unlink cannot change it before the message is built.
    auto fail = [&](const std::string& what, int error) {
        ::unlink(temp.c_str());
        throw PackError("cannot write " + Quoted(path) + ": " + what + Reason(error));
    };

    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.Get() < 0) {
        throw PackError("cannot write " + Quoted(path) + ": " + Reason(errno));
    }
    std::size_t done = 0;
    // A write may take only part of the data: if 4096 of 10000 bytes go out, the next call starts
    // at 4096 with 5904 left. Empty data skip the loop and give an empty file.
    while (done < data.size()) {
        const ssize_t n = ::write(fd.Get(), data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("", errno);
        }
        done += static_cast<std::size_t>(n);
    }
    // Must come before the rename, or a crash could leave the final name on data that never
    // reached the disk.
    if (::fsync(fd.Get()) != 0) fail("", errno);
    if (fd.Close() != 0) fail("", errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) fail("", errno);
    // Make the rename itself durable; failing to sync the directory loses nothing already written.
    Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.Get() >= 0) ::fsync(dirFd.Get());
}

void WriteSongFiles(const std::filesystem::path& outDir, Platform::ByteView mp3, const std::string& easy,
                    const std::string& normal, const std::string& hard) {
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) throw PackError("cannot create " + Quoted(outDir) + ": " + ec.message());
    WriteFileAtomically(outDir / "song.mp3", mp3);
    WriteFileAtomically(outDir / "easy.json", Platform::AsBytes(easy));
    WriteFileAtomically(outDir / "normal.json", Platform::AsBytes(normal));
    WriteFileAtomically(outDir / "hard.json", Platform::AsBytes(hard));
}

} // namespace Quorlin::Pack
