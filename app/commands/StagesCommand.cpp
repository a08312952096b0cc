/*
 * Writes the server's stage catalogue to standard output as a tab-separated table. The arguments
 * are settled first, then the local server is started, then the rows are fetched and printed;
 * status and error messages go to standard error. The exit code is 2 for a bad argument and 1 when
 * the server or the catalogue fails, so a script can tell them apart.
 */
#include "app/commands/StagesCommand.h"

#include <cstdio>
#include <string>

#include "app/commands/CommandSupport.h"
#include "app/flow/GameFlow.h"
#include "services/NetSettings.h"

namespace Quorlin::App {

namespace {
const char* DifficultyName(int difficulty) {
    switch (difficulty) {
    case 1: return "easy";
    case 2: return "normal";
    case 3: return "hard";
    default: return "?";
    }
}
} // namespace

int RunStages(int argc, char** argv, int command) {
    std::string contentDir;
    for (int i = command + 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--content") {
            if (!TakeValue(argc, argv, i, contentDir)) return 2;
        } else if (!IsDataDirArgument(argc, argv, i)) {
            std::fprintf(stderr, "quorlin: unknown argument '%s' for %s (see --help)\n", argv[i], argv[command]);
            return 2;
        }
    }
    // Declared outside the try block, so it outlives the catalogue request.
    LocalServerBootstrap local;
    if (!StartLocalServer(local, contentDir)) return 1;
    const std::string host = Korvo::Utility::NetSettings::ApiHost();
    try {
        const auto rows = GameFlow::Catalogue();
        // Standard output is the table alone, so it can be cut and sorted.
        std::fprintf(stderr, "%zu stages from %s\n", rows.size(), host.c_str());
        // Reached only once the whole catalogue has been fetched, so a failed fetch prints no
        // header.
        std::printf("sid\taid\ttitle\tartist\tdifficulty\tlocked\n");
        for (const auto& row : rows)
            std::printf("%s\t%s\t%s\t%s\t%s\t%s\n", row.sid.c_str(), row.aid.c_str(), row.title.c_str(),
                        row.artist.c_str(), DifficultyName(row.difficulty), row.locked ? "yes" : "no");
    } catch (const CatalogueError& e) {
        std::fprintf(stderr, "quorlin: cannot read the catalogue from %s: %s\n", host.c_str(), e.what());
        return 1;
    }
    return 0;
}

} // namespace Quorlin::App
