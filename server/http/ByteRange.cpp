/*
 * Turns a Range header and a file size into the first byte and length to send. Parse first rules
 * out forms it serves whole, then handles a suffix ("-n") or a start with an optional end,
 * clipping both to the size.
 */
#include "server/http/ByteRange.h"

#include <charconv>

namespace Quorlin::Server::Http {
namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The text must be digits from end to end: signs, inner spaces, trailing characters and values
// beyond 64 bits give no number.
std::optional<uint64_t> Number(std::string_view text) {
    uint64_t n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

} // namespace

ByteRange ByteRange::Parse(std::string_view header, uint64_t size) {
    ByteRange whole;
    header = Trim(header);
    const std::size_t eq = header.find('=');
    if (eq == std::string_view::npos || Trim(header.substr(0, eq)) != "bytes") return whole;
    const std::string_view ranges = Trim(header.substr(eq + 1));
    if (ranges.find(',') != std::string_view::npos) return whole; // several ranges: the whole file
    const std::size_t dash = ranges.find('-');
    if (dash == std::string_view::npos) return whole;
    const std::string_view a = Trim(ranges.substr(0, dash));
    const std::string_view b = Trim(ranges.substr(dash + 1));
    ByteRange r;
    r.kind = Kind::Part;
    if (a.empty()) {
        // The last n bytes.
        const auto n = Number(b);
        if (!n) return whole;
        if (*n == 0 || size == 0) return ByteRange{Kind::Unsatisfiable, 0, 0};
        // For size 1000, "bytes=-200" gives first 800 and length 200; "bytes=-1500" is cut to the
        // full 1000 bytes from 0.
        r.length = *n < size ? *n : size;
        r.first = size - r.length;
        return r;
    }
    const auto first = Number(a);
    if (!first) return whole;
    std::optional<uint64_t> last;
    if (!b.empty()) {
        last = Number(b);
        // Tested before the size, so "bytes=50-10" is ignored even when 50 lies past the end.
        if (!last || *last < *first) return whole; // invalid: ignored
    }
    // This also catches an empty file, which keeps `size - 1` below from wrapping around.
    if (*first >= size) return ByteRange{Kind::Unsatisfiable, 0, 0};
    // For size 1000, "bytes=900-2000" ends at 999, giving a length of 100.
    const uint64_t end = last && *last < size ? *last : size - 1;
    r.first = *first;
    r.length = end - *first + 1;
    return r;
}

} // namespace Quorlin::Server::Http
