// quorlin-load: simulated players against quorlin-server on loopback (tools/load). Exit status
// 0 when every request succeeded, 1 when some failed, 2 for a wrong command line.
#include "tools/load/LoadOptions.h"
#include "tools/load/LoadRun.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace Quorlin::Load;
    const char* key = std::getenv("QUORLIN_SIGN_KEY");
    const LoadOptions options =
        LoadOptions::Parse(std::vector<std::string>(argv + 1, argv + argc), key != nullptr ? key : "");
    if (options.help) {
        std::cout << LoadOptions::Usage();
        return 0;
    }
    if (!options.error.empty()) {
        std::cerr << "quorlin-load: " << options.error << "\n\n" << LoadOptions::Usage();
        return 2;
    }
    const LoadResult result = LoadRun::Run(options);
    LoadRun::Print(options, result, std::cout);
    return result.stats.Errors() == 0 && result.completed == result.sittings ? 0 : 1;
}
