#include "server/RequestDrill.h"

#include <charconv>

namespace Quorlin::Server {

bool RequestDrill::ShouldFail(std::string_view path) {
    std::lock_guard lock(_mutex);
    for (DrillRule& r : _rules) {
        if (r.path != path || r.count == 0) continue;
        --r.count;
        return true;
    }
    return false;
}

bool RequestDrill::ParseRule(const std::string& text, DrillRule& rule, std::string& error) {
    const auto eq = text.rfind('=');
    if (eq == std::string::npos || eq == 0 || text[0] != '/') {
        error = "--fail-first takes PATH=N, PATH starting with /";
        return false;
    }
    std::size_t n = 0;
    const char* first = text.data() + eq + 1;
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, n);
    if (ec != std::errc() || end != last || n < 1 || n > 1'000'000) {
        error = "--fail-first: N must be a whole number from 1 to 1000000";
        return false;
    }
    rule.path = text.substr(0, eq);
    rule.count = n;
    return true;
}

} // namespace Quorlin::Server
