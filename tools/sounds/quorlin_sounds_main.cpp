// quorlin-sounds OUT_DIR: renders the interface sounds and the menu loop into OUT_DIR as the
// files the game loads (the build runs it; see BuiltSounds).
#include <iostream>
#include <string>

#include "content/music/BuiltSounds.h"

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]).empty() || std::string(argv[1]).starts_with("-")) {
        std::cerr << "usage: quorlin-sounds OUT_DIR\n";
        return 2;
    }
    std::string error;
    if (!Korvo::Game::BuiltSounds::WriteAll(argv[1], error)) {
        std::cerr << "quorlin-sounds: " << error << "\n";
        return 1;
    }
    return 0;
}
