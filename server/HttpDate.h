#pragma once
// HTTP dates (IMF-fixdate, "Sun, 06 Nov 1994 08:49:37 GMT") for Last-Modified and
// If-Modified-Since.
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace Quorlin::Server {

class HttpDate {
public:
    static std::string Format(std::time_t secondsSinceEpoch);
    // None for anything that is not an IMF-fixdate; an unreadable If-Modified-Since is ignored,
    // as HTTP asks, so the full answer is sent.
    static std::optional<std::time_t> Parse(std::string_view text);
};

} // namespace Quorlin::Server
