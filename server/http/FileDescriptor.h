/*
 * Passes a descriptor between owners by moving it, with -1 standing for "none".
 */
#pragma once
// Owns one POSIX file descriptor and closes it once.
namespace Quorlin::Server::Http {

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : _fd(fd) {}
    ~FileDescriptor() { Reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : _fd(other.Release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        // Without this check, a self-move would close the descriptor and keep -1.
        if (this != &other) {
            Reset();
            _fd = other.Release();
        }
        return *this;
    }

    int Get() const { return _fd; }
    bool Valid() const { return _fd >= 0; }
    // The caller becomes responsible for closing the returned descriptor; the destructor then
    // finds nothing to close.
    int Release() {
        const int fd = _fd;
        _fd = -1;
        return fd;
    }
    void Reset();

private:
    int _fd = -1;
};

} // namespace Quorlin::Server::Http
