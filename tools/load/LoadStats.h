#pragma once
// Latencies and errors per endpoint, gathered per worker thread and merged at the end.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Quorlin::Load {

class LoadStats {
public:
    void Add(const std::string& endpoint, double ms, bool ok);
    void Merge(const LoadStats& other);

    struct Line {
        std::string endpoint;
        std::size_t requests = 0;
        std::size_t errors = 0;
        double p50 = 0;
        double p99 = 0;
        double max = 0;
    };
    // One line per endpoint in name order, and "all" last.
    std::vector<Line> Summary() const;
    std::size_t Requests() const;
    std::size_t Errors() const;
    // The first few error texts, for the report.
    std::vector<std::string> errorSamples;

private:
    struct Endpoint {
        std::vector<double> ms;
        std::size_t errors = 0;
    };
    std::map<std::string, Endpoint> _endpoints;
};

} // namespace Quorlin::Load
