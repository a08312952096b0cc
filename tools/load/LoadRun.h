#pragma once
// A bounded run: `players` sittings, at most `concurrency` at a time on as many threads, none
// started after `seconds`; then the figures.
#include "tools/load/LoadOptions.h"
#include "tools/load/LoadStats.h"

#include <ostream>

namespace Quorlin::Load {

struct LoadResult {
    LoadStats stats;
    int sittings = 0;  // started
    int completed = 0; // went through every step
    double seconds = 0;
};

class LoadRun {
public:
    static LoadResult Run(const LoadOptions& options);
    // Requests per second, p50/p99/max per endpoint and the errors, as a table.
    static void Print(const LoadOptions& options, const LoadResult& result, std::ostream& out);
    // The source address of player `index`: 127.0.x.y from 127.0.0.2 on.
    static std::string SourceAddress(int index, int addresses);
};

} // namespace Quorlin::Load
