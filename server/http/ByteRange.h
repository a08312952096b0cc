#pragma once
// The Range header of a download (RFC 9110 14.2), for one range of bytes: "bytes=a-b",
// "bytes=a-" or "bytes=-n". A request for several ranges, another unit or a malformed value is
// served whole (a server may ignore Range); a well-formed range that lies past the end is
// unsatisfiable (416).
#include <cstdint>
#include <optional>
#include <string_view>

namespace Quorlin::Server::Http {

struct ByteRange {
    enum class Kind { Whole, Part, Unsatisfiable };
    Kind kind = Kind::Whole;
    uint64_t first = 0;
    uint64_t length = 0;

    static ByteRange Parse(std::string_view header, uint64_t size);
};

} // namespace Quorlin::Server::Http
