// quorlin-verify JOB: verifies one reported result by its replay and prints the verdict as one
// JSON line (app/play/VerifyCommand). The server runs it as a child process per result.
#include "app/play/VerifyCommand.h"

#include <cstdio>
#include <string>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: quorlin-verify JOB\n\nVerifies one reported result by its replay; JOB is the "
                             "JSON file quorlin-server writes (docs/replay.md).\n");
        return argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") ? 0 : 2;
    }
    return Quorlin::Play::RunVerifyCommand(argv[1], QUORLIN_ASSETS_DIR, std::cout, std::cerr);
}
