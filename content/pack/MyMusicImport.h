#pragma once
// Keeps an MP3 file in My music: read (with a cap on its size), analysed and charted exactly as
// `quorlin-pack chart` does, then stored encrypted. One road for `quorlin add` and for a file
// dropped on the game's window. File work and analysis: run it on a worker.
#include <filesystem>
#include <functional>
#include <string>

#include "content/local/MyMusicStore.h"

namespace Quorlin::Pack {

struct MyMusicImportOptions {
    std::string title;  // empty: the file's name without its extension
    std::string artist; // empty: the chart's default
};

// progress(fraction in [0, 1]) from the analysis, on the calling thread. Throws PackError (the
// file is missing, too large, not MP3, too short, too long, silent, damaged) or
// Korvo::Game::MyMusicError (already kept, the store full or not writable), each with a message
// for the player; on failure nothing is left in the store.
Korvo::Game::MyMusicSong ImportToMyMusic(const std::filesystem::path& file, Korvo::Game::MyMusicStore& store,
                                         const MyMusicImportOptions& options = {},
                                         const std::function<void(double)>& progress = {});

} // namespace Quorlin::Pack
