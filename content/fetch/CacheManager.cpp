/*
 * Stores encrypted stage files in the persistent data directory under "md5.type" names and trims
 * them by last use. Names are checked in FilePath, which Read, Write, Delete and FileExist all go
 * through. Write replaces files atomically, Read stamps the access time, and TryClean sorts by
 * that time to decide what goes. The directory and the replaceable chunk writer are process-wide
 * state behind one mutex, as the callers run on worker threads.
 */
#include "content/fetch/CacheManager.h"

#include "content/fetch/FetchSupport.h"
#include "platform/core/AppPaths.h"
#include "platform/core/DiskSpace.h"
#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"
#include "services/ExceptionHelper.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Korvo::Game {

using namespace Quorlin::Platform;
namespace fs = std::filesystem;

namespace {

constexpr size_t kChunk = 1u << 20;
constexpr size_t kMaxFileTypeLength = 16;

// Guards both PathOverride and Writer. Those two return references, so the lock must be held for
// as long as the reference is used. The mutex is not recursive: code holding it must not call
// persistentDataPath.
std::mutex& StateMutex() {
    static std::mutex m;
    return m;
}
std::optional<std::string>& PathOverride() {
    static std::optional<std::string> p;
    return p;
}
CacheManager::ChunkWriter& Writer() {
    static CacheManager::ChunkWriter w;
    return w;
}

std::system_error Errno(const std::string& what) {
    return std::system_error(errno, std::generic_category(), what);
}

// Closes on every path out, so an exception cannot leak a descriptor.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Writes the whole buffer or throws. The writer is copied under the lock and called outside it, so
// a slow disk does not block other users of the mutex.
void WriteAll(int fd, const uint8_t* data, size_t size) {
    CacheManager::ChunkWriter writer;
    {
        std::lock_guard lock(StateMutex());
        writer = Writer();
    }
    // A write may take less than it was offered, so the loop advances by what was written. A
    // buffer of 2.5 MiB takes at least three calls: 1, 1 and 0.5 MiB.
    while (size > 0) {
        const size_t n = std::min(size, kChunk);
        const long written = writer ? writer(fd, data, n) : static_cast<long>(::write(fd, data, n));
        if (written < 0) {
            // Interrupted by a signal before anything was written; the same chunk is tried again.
            if (errno == EINTR) continue;
            throw Errno("write");
        }
        // No progress without an error would loop forever, so it is treated as a full disk.
        if (written == 0) {
            errno = ENOSPC;
            throw Errno("write");
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
}

// Whole nanoseconds, so files used within the same second still sort: 5 s and 7 ns give
// 5000000007.
int64_t AccessTimeNs(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw Errno("stat " + path);
    return static_cast<int64_t>(st.st_atim.tv_sec) * 1000000000 + st.st_atim.tv_nsec;
}

// Picks the files TryClean may delete. The path is a copy and is lowercased, so "X.BPM" matches
// too; names with other endings are never trimmed.
bool EndsWithCacheExtension(std::string path) {
    std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return std::tolower(c); });
    auto endsWith = [&](std::string_view s) { return path.size() >= s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0; };
    return endsWith("bpm") || endsWith("bpmd");
}

std::string BoolText(bool b) { return b ? "True" : "False"; }

} // namespace

std::string CacheManager::persistentDataPath() {
    {
        std::lock_guard lock(StateMutex());
        if (PathOverride()) return *PathOverride();
    }
    // Asked without holding the lock. Another thread may have set the path meanwhile, so it is
    // checked again below and the first value stored wins.
    std::string path = AppPaths::PersistentDataPath();
    std::lock_guard lock(StateMutex());
    if (!PathOverride()) PathOverride() = path;
    return *PathOverride();
}

void CacheManager::SetPersistentDataPath(std::string path) {
    // FilePath adds its own slash, so trailing ones are dropped: "/data//" becomes "/data", while
    // "/" alone is kept.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::lock_guard lock(StateMutex());
    PathOverride() = std::move(path);
}

// Upper and lower case digits both pass, and the case is kept in the file name. Slashes and dots
// do not pass, so the name cannot leave the directory.
bool CacheManager::IsValidMd5(std::string_view md5) {
    return md5.size() == 32 && std::all_of(md5.begin(), md5.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

bool CacheManager::IsValidFileType(std::string_view fileType) {
    return !fileType.empty() && fileType.size() <= kMaxFileTypeLength &&
           std::all_of(fileType.begin(), fileType.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

// Throws invalid_argument on a bad name instead of building a path, so callers holding data from
// outside should test it with IsValidMd5 and IsValidFileType first.
std::string CacheManager::FilePath(std::string_view md5, std::string_view fileType) {
    if (!IsValidMd5(md5)) throw std::invalid_argument("cache name is not 32 hex digits: \"" + std::string(md5) + "\"");
    if (!IsValidFileType(fileType))
        throw std::invalid_argument("cache file type is not a plain extension: \"" + std::string(fileType) + "\"");
    return persistentDataPath() + "/" + std::string(md5) + "." + std::string(fileType);
}

bool CacheManager::FileExist(std::string_view md5, std::string_view fileType) {
    // File system errors read as "not there"; an invalid name still throws.
    std::error_code ec;
    return fs::is_regular_file(FilePath(md5, fileType), ec);
}

// Yields none for a missing or empty file and throws on other failures. A file deleted between
// FileExist and this call is therefore an ordinary miss.
std::optional<Bytes> CacheManager::Read(std::string_view md5, std::string_view fileType) {
    const std::string path = FilePath(md5, fileType);
    Fd file;
    file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file.fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        throw Errno("open " + path);
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) throw Errno("fstat " + path);
    // Opening a directory for reading can succeed, so the type is checked on the open descriptor.
    if (!S_ISREG(st.st_mode)) throw std::runtime_error("not a regular file: " + path);
    Bytes bytes;
    // The size only reserves memory; the loop below reads until the end of the file, whatever its
    // length turns out to be.
    bytes.reserve(static_cast<size_t>(st.st_size));
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Errno("read " + path);
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    if (bytes.empty()) return std::nullopt;
    // The trimmer keeps the most recently used files; mark this one used whatever the mount's
    // access-time policy. Failing to mark it is not a failed read.
    const struct timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
    (void)::futimens(file.fd, times);
    return bytes;
}

// The data goes to a temporary name and is renamed over the target only when complete, so readers
// see the old file or the new one. On failure the temporary file is removed and the target is
// unchanged.
void CacheManager::WriteFileAtomically(const std::string& path, ByteView bytes) {
    static std::atomic<uint64_t> counter{0};
    // The process id and the counter keep simultaneous writes to one path from sharing a temporary
    // file.
    const std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    try {
        Fd file;
        file.fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (file.fd < 0) throw Errno("open " + temp);
        WriteAll(file.fd, bytes.data(), bytes.size());
        // Must precede the rename; otherwise a power loss could leave the final name pointing to
        // data that never reached the disk.
        if (::fsync(file.fd) != 0) throw Errno("fsync " + temp);
        const int fd = file.fd;
        // Ownership is given up before the explicit close, so the destructor does not close the
        // same number a second time when close reports an error.
        file.fd = -1;
        if (::close(fd) != 0) throw Errno("close " + temp);
        if (::rename(temp.c_str(), path.c_str()) != 0) throw Errno("rename " + temp);
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    // Make the rename itself durable; a failure here leaves a complete file, so it is not fatal.
    const std::string dir = fs::path(path).parent_path().string();
    Fd d;
    d.fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d.fd >= 0) (void)::fsync(d.fd);
}

void CacheManager::Write(std::string_view md5, std::string_view fileType, ByteView bytes) {
    WriteFileAtomically(FilePath(md5, fileType), bytes);
}

// Deleting a missing file is not an error; other failures throw.
void CacheManager::Delete(std::string_view md5, std::string_view fileType) {
    fs::remove(FilePath(md5, fileType));
}

std::vector<std::string> CacheManager::GetCacheFiles() {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(persistentDataPath())) {
        std::error_code ec;
        if (entry.is_regular_file(ec)) files.push_back(entry.path().string());
    }
    return files;
}

bool CacheManager::IsNewUser() {
    try {
        auto& store = SettingsStore::Instance();
        const std::string stored = store.GetString(kNewUserKey);
        // Nothing stored yet: the first answer is saved, and later calls return it even after the
        // app stops reporting a first run.
        if (stored.empty()) {
            const bool firstRun = AppInfo::IsFirstRun();
            store.SetString(kNewUserKey, BoolText(firstRun));
            store.Save();
            return firstRun;
        }
        // Parsed as a boolean text is: case does not matter, surrounding blanks are ignored.
        std::string t;
        for (unsigned char c : stored)
            if (!std::isspace(c)) t.push_back(static_cast<char>(std::tolower(c)));
        if (t == "true") return true;
        if (t == "false") return false;
        throw std::invalid_argument("\"" + stored + "\" is not a boolean");
    } catch (const std::exception& e) {
        ExceptionHelper::Handle(e, ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
        // An unreadable setting counts as an existing user, for whom TryClean sets no limit while
        // space is plentiful.
        return false;
    }
}

void CacheManager::TryClean() {
    const bool newUser = IsNewUser();
    Log::Debug(">> CacheManager|Start TryClean IsNewUser : " + BoolText(newUser));
    // The -1 means no limit while there is enough free space; only a new user's cache is trimmed
    // then.
    TryClean(kDefaultCheckSpaceMb, newUser ? kNewUserSavedMaxNum : -1, kSaveMinNum);
}

// Above checkSpace megabytes savedMaxNum files are kept, otherwise saveMinNum, and a negative
// number turns that case off. Exactly checkSpace counts as low. Exceptions are logged and handled
// here, so cleaning never fails its caller.
void CacheManager::TryClean(int checkSpace, int savedMaxNum, int saveMinNum) {
    try {
        const std::string dir = persistentDataPath();
        Log::Debug(">> CacheManager|TryClean : " + std::to_string(checkSpace) + " |CleanPath : " + dir);
        const int64_t freeMb = DiskSpace::FreeMegabytes(dir);
        Log::Debug(">> CacheManager|freeDiskSpacce : " + std::to_string(freeMb));
        int keep = 0;
        if (freeMb > checkSpace) {
            if (savedMaxNum < 0) {
                Log::Debug(">> CacheManager|NotNeedClean");
                return;
            }
            keep = savedMaxNum;
        } else {
            if (saveMinNum < 0) {
                Log::Debug(">> CacheManager|NotNeedClean");
                return;
            }
            keep = saveMinNum;
        }
        std::vector<std::pair<int64_t, std::string>> candidates;
        for (const std::string& path : GetCacheFiles()) {
            if (EndsWithCacheExtension(path)) candidates.emplace_back(AccessTimeNs(path), path);
        }
        // Also keeps begin() + keep below within the vector.
        if (candidates.size() <= static_cast<size_t>(keep)) return;
        // Most recently used first; ties by name so the choice does not depend on listing order.
        std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
        // With five candidates and keep = 3, the two least recently used are removed.
        std::vector<std::pair<int64_t, std::string>> doomed(candidates.begin() + keep, candidates.end());
        Log::Debug(">> CacheManager|willDeleteFiles.Count : " + std::to_string(doomed.size()));
        // Oldest first, so if a removal throws, the files left over are the more recently used
        // ones.
        for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
            Log::Debug(">> CacheManager|willDeletePath : " + it->second);
            fs::remove(it->second);
        }
    } catch (const std::exception& e) {
        Log::Debug(std::string(">> CacheManager|TryCleanException : ") + e.what());
        ExceptionHelper::Handle(e, ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
    }
}

// Returns the previous writer so the caller can put it back; an empty one means the plain system
// write. A WriteAll already running keeps the copy it took.
CacheManager::ChunkWriter CacheManager::SetChunkWriter(ChunkWriter writer) {
    std::lock_guard lock(StateMutex());
    ChunkWriter previous = std::move(Writer());
    Writer() = std::move(writer);
    return previous;
}

} // namespace Korvo::Game
