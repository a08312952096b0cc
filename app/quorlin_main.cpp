// quorlin: the game client. Sub-commands are added as the game grows; --help says what exists.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/Version.h"

namespace {

void PrintHelp() {
    std::printf(
        "quorlin %s - a four-lane rhythm game\n"
        "\n"
        "usage: quorlin [--help] [--version]\n"
        "\n"
        "  --help      show this text\n"
        "  --version   print the version\n"
        "\n"
        "This build holds the platform layer (engine, clocks, tasks, settings) and its headless\n"
        "backend; the playable game arrives with the play room and the desktop window.\n",
        QUORLIN_VERSION);
}

} // namespace

int main(int argc, char** argv) {
    if (argc <= 1 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintHelp();
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("quorlin %s\n", QUORLIN_VERSION);
        return 0;
    }
    std::fprintf(stderr, "quorlin: unknown argument '%s' (see --help)\n", argv[1]);
    return 2;
}
