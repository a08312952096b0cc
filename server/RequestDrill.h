#pragma once
// Planned failures for drills: the first N requests to a path are answered 503 as a server in
// trouble would answer them, so an operator (or a test) can watch a client's retry paths against
// the real server without breaking anything. Off unless `--fail-first PATH=N` is given.
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Quorlin::Server {

struct DrillRule {
    std::string path;      // exact request path, without the query
    std::size_t count = 0; // requests to answer 503
};

class RequestDrill {
public:
    RequestDrill() = default;
    explicit RequestDrill(std::vector<DrillRule> rules) : _rules(std::move(rules)) {}

    // True when this request is one of its path's planned failures (and counts it). Any thread.
    bool ShouldFail(std::string_view path);

    // "PATH=N" with PATH starting with '/' and N from 1 to 1000000; false with the reason.
    static bool ParseRule(const std::string& text, DrillRule& rule, std::string& error);

private:
    std::mutex _mutex;
    std::vector<DrillRule> _rules;
};

} // namespace Quorlin::Server
