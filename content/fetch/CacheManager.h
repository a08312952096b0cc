#pragma once
// The on-device cache of downloaded content files: encrypted bytes exactly as downloaded, one
// flat directory (the app's persistent data directory), named "<md5>.<ext>" after the stage's
// announced md5 and the extension of the file's URL.
//
// The names come from the server, so they are checked before they become paths: an md5 must be
// 32 hexadecimal digits and an extension a short run of letters and digits, else the call throws
// std::invalid_argument (a value like "../../x" would otherwise pick a path outside the cache).
//
// Writes are atomic (a temporary file beside the target, synced, then renamed), so a crash or a
// full disk never leaves a half-written file under a cache name. Reads refresh the file's access
// time, which the trimmer sorts by: mounts with relatime or noatime would otherwise keep it stale.
//
// Static and thread-safe: the fetchers call it from worker threads.
#include "platform/crypto/Bytes.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Korvo::Game {

class CacheManager {
public:
    static constexpr const char* kNewUserKey = "PREFS_CACHE_NEW_USER";
    static constexpr const char* kDecryptedMusicFileName = "korvobpmdtmp";
    static constexpr int kDefaultCheckSpaceMb = 1536;
    static constexpr int kNewUserSavedMaxNum = 20;
    static constexpr int kSaveMinNum = 2;

    // The cache directory, without a trailing separator: the app's persistent data directory,
    // taken on first use unless set.
    static std::string persistentDataPath();
    static void SetPersistentDataPath(std::string path);

    static bool IsValidMd5(std::string_view md5);
    static bool IsValidFileType(std::string_view fileType);

    static std::string FilePath(std::string_view md5, std::string_view fileType);
    static bool FileExist(std::string_view md5, std::string_view fileType);
    // None when the file is missing or empty; throws std::runtime_error when reading fails.
    static std::optional<Quorlin::Platform::Bytes> Read(std::string_view md5, std::string_view fileType);
    // Creates or replaces the entry atomically; throws when it cannot be written (nothing is then
    // left under the cache name, and the previous entry, if any, is gone or intact, never torn).
    static void Write(std::string_view md5, std::string_view fileType, Quorlin::Platform::ByteView bytes);
    // Removes the entry if it exists; throws std::filesystem::filesystem_error on failure.
    static void Delete(std::string_view md5, std::string_view fileType);
    // Every regular file directly in the cache directory.
    static std::vector<std::string> GetCacheFiles();

    // Writes `bytes` to `path` through a synced temporary file and a rename. Also used for the
    // decrypted music file.
    static void WriteFileAtomically(const std::string& path, Quorlin::Platform::ByteView bytes);

    // Whether this installation's first evaluation happened during the app's first run; fixed
    // from then on in the stored settings ("True"/"False").
    static bool IsNewUser();

    static void TryClean();
    static void TryClean(int checkSpace, int savedMaxNum, int saveMinNum);

    // Replaces the chunk writer under WriteFileAtomically (tests simulate a full disk with it).
    // The writer gets a file descriptor and one chunk and returns the number of bytes written, or
    // -1 with errno set, like ::write. An empty function restores ::write.
    using ChunkWriter = std::function<long(int fd, const std::uint8_t* data, std::size_t size)>;
    static ChunkWriter SetChunkWriter(ChunkWriter writer);
};

} // namespace Korvo::Game
