#pragma once
// gzip (RFC 1952) compression for request bodies and their decompression on the server side.
#include "platform/crypto/Bytes.h"

#include <cstddef>
#include <stdexcept>
#include <string>

namespace Quorlin::Platform {

// The input is not a complete, valid gzip stream (wrong header, damaged data, bad checksum,
// truncated, trailing garbage).
class GzipError : public std::runtime_error {
public:
    explicit GzipError(const std::string& what) : std::runtime_error(what) {}
};

// The stream would expand beyond the caller's limit; decompression stopped at the limit.
class GzipTooLargeError : public GzipError {
public:
    explicit GzipTooLargeError(const std::string& what) : GzipError(what) {}
};

class Gzip {
public:
    // level: 0 (store) to 9 (smallest), -1 the library's default.
    static Bytes Compress(ByteView data, int level = -1);

    // Decompresses one gzip stream, or several concatenated members as gzip tools write them.
    // Never holds more than maxOutput bytes of output: a stream that expands further throws
    // GzipTooLargeError, so a small hostile body cannot exhaust memory.
    static Bytes Decompress(ByteView data, std::size_t maxOutput);
};

} // namespace Quorlin::Platform
