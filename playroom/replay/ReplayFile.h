#pragma once
// The replay file: a small binary record, little-endian, versioned and checked.
//
//   "QRPL"  magic
//   u16     format version (kFormatVersion)
//   u16     rules version of the build that recorded it
//   u32     length of the body that follows (before the checksum)
//   body    the play (see ReplayFile.cpp for the field order)
//   16 B    MD5 of everything before it, to tell a damaged file from a valid one
//
// Reading is bounded: the file, every string and the event count have caps checked before
// anything is allocated, and nothing is recursive.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/crypto/Bytes.h"
#include "playroom/replay/Replay.h"

namespace Korvo::Replay {

// A file that is not a replay this build can play: the message says why, for the player.
struct ReplayError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ReplayFile {
public:
    static constexpr uint16_t kFormatVersion = 2;
    static constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;
    // A replay sent along with a result report travels gzip'd, at most this large (the client
    // leaves a larger one out; the server refuses to verify one).
    static constexpr size_t kMaxGzipBytes = 1024 * 1024;
    static constexpr size_t kMaxEvents = 200000;
    static constexpr size_t kMaxText = 1024;

    static Quorlin::Platform::Bytes Encode(const Replay& replay);
    // Throws ReplayError for a truncated, damaged or oversized file, another format version, or
    // a replay recorded on other rules than this build's.
    static Replay Decode(Quorlin::Platform::ByteView bytes);

    // Whole files; the write replaces the file atomically. Both throw ReplayError.
    static Replay Read(const std::string& path);
    static void Write(const std::string& path, const Replay& replay);
};

} // namespace Korvo::Replay
